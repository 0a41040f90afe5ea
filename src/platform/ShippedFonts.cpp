/*
 * Loads three font files from the program folder's Fonts/ into the application font database,
 * keeping each one only if it declares exactly the expected family. It then sets the sans family
 * at 9 points, unhinted, as the application font. A failing file does not stop the loop; only the
 * first failure's message goes into error.
 */
#include "platform/ShippedFonts.h"

#include "core/TextFile.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace {

// Far above the largest of them (under 1 MiB).
constexpr qint64 kFontBytes = 4 * 1024 * 1024;
constexpr int kWindowPointSize = 9;

struct ShippedFont {
    const char* file;
    QString family;
};

} // namespace

QString ShippedFonts::Sans()
{
    return QStringLiteral("ZELK Sans");
}

QString ShippedFonts::Mono()
{
    return QStringLiteral("ZELK Sans Mono");
}

bool ShippedFonts::Load(const QString& programFolder, QString* error)
{
    const ShippedFont fonts[] = {{"ZELKSans.ttf", Sans()}, {"ZELKSans-Bold.ttf", Sans()}, {"ZELKSansMono.ttf", Mono()}};
    bool loaded = true;
    for (const ShippedFont& font : fonts) {
        const QString path = programFolder + QStringLiteral("/Fonts/") + QLatin1String(font.file);
        QString reason;
        if (const std::optional<QByteArray> bytes = TextFile::ReadBytes(path, kFontBytes, &reason)) {
            const int id = QFontDatabase::addApplicationFontFromData(*bytes);
            // A file that declares another family, or more than one, is removed again, so it
            // cannot answer to a family name it does not carry.
            if (id >= 0 && QFontDatabase::applicationFontFamilies(id) == QStringList{font.family})
                continue;
            if (id >= 0)
                QFontDatabase::removeApplicationFont(id);
            reason = QStringLiteral("it is not the font %1.").arg(font.family);
        }
        // Later failures keep the first message and only keep the result false.
        if (loaded && error)
            *error = QStringLiteral("The font file %1 cannot be loaded: %2").arg(QDir::toNativeSeparators(path), reason);
        loaded = false;
    }
    QFont font(Sans(), kWindowPointSize);
    // Hinted, the letters' widths would follow the desktop's hinting and smoothing settings.
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
    return loaded;
}
