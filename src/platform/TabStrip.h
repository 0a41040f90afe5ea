#pragma once

#include <QTabWidget>

// The step tabs of the wizard pages and the view tabs of the results pages.
// Changing the current tab from code runs the same handling as a click; so do
// Ctrl+Tab and Ctrl+PgDn (the next enabled tab) and Ctrl+Shift+Tab and Ctrl+PgUp (the
// one before), anywhere in the strip's window, without going round from the last tab
// to the first.
class TabStrip : public QTabWidget {
    Q_OBJECT

public:
    explicit TabStrip(QWidget* parent = nullptr);
    ~TabStrip() override;

    // Adds a tab with an empty page of its own; returns its index.
    int AddTab(const QString& caption);
    // The page of a tab, where its controls go. It fills the tab; when it has a minimum
    // size (PageKit::SetContentMinimum) larger than the tab, the tab scrolls it.
    QWidget* TabPage(int tab) const;

    int CurrentTab() const { return currentIndex(); }
    void SetCurrentTab(int tab);
    // Moves back without running the tab handling (after a refused step).
    void SetCurrentTabSilently(int tab);

    void SetTabCaption(int tab, const QString& caption) { setTabText(tab, caption); }
    QString TabCaption(int tab) const { return tabText(tab); }
    void SetTabEnabled(int tab, bool enabled) { setTabEnabled(tab, enabled); }
    bool TabEnabled(int tab) const { return isTabEnabled(tab); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The current tab changed, by a click or from code; previousTab is the tab left.
    void TabClicked(int previousTab);
    // A click on the tab that is already current.
    void CurrentTabClicked();

private:
    // Makes the next enabled tab in the direction (1 or -1) current; false when there is none.
    bool Step(int direction);

    int current_ = -1;
};
