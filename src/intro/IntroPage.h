#pragma once

#include "shell/WizardPage.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// What the five introduction pages share: the title, the show-at-start check box,
// the Previous and Next buttons, the body text box (all but page 3) and their layout.
class IntroPage : public WizardPage {
    Q_OBJECT

public:
    // pageNumber 1 to 5; pages 1 to 4 have Next, pages 2 to 5 Previous.
    IntroPage(int pageNumber, const QString& title, int helpContextId, bool hasTextBox);

    void FormLoad() override;

protected:
    void LayoutControls() override;
    // The body of the page, after the common parts are loaded.
    virtual void LoadBody() {}
    // Lays out what only this page has; W and H are the window's outer size in twips.
    virtual void LayoutBody(int /*width*/, int /*height*/) {}
    virtual void ShowIntroChanged(bool checked);

    void SetBodyText(const QString& text);
    int ControlsLeft() const;
    int CheckBoxTop() const;
    // Height of the body area between the title and the check box, in twips.
    int BodyHeight() const;

    int pageNumber_;
    QLabel* Label2_;
    QPlainTextEdit* Text1_ = nullptr;
    QCheckBox* chkIntro_;
    QPushButton* btnBack_ = nullptr;
    QPushButton* btnNext_ = nullptr;
};
