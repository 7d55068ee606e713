#include "paint/Fonts.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>

#include <cmath>

namespace {

const QString interFamily = QStringLiteral("Inter");

// Where Debian's fonts-inter puts the files (opentype in bookworm, truetype in later releases).
const char* const interFolders[] = {"/usr/share/fonts/opentype/inter", "/usr/share/fonts/truetype/inter"};
const char* const interStyles[] = {"Regular", "Medium", "SemiBold", "Bold"};

bool registerFiles()
{
    bool registered = false;
    for (const char* folder : interFolders) {
        for (const char* style : interStyles) {
            for (const char* extension : {"otf", "ttf"}) {
                const QString file = QStringLiteral("%1/Inter-%2.%3").arg(QLatin1String(folder), QLatin1String(style),
                                                                            QLatin1String(extension));
                if (QFileInfo::exists(file) && QFontDatabase::addApplicationFont(file) >= 0)
                    registered = true;
            }
        }
    }
    // Installed elsewhere (another distribution's layout) the font database may still know it.
    return registered || QFontDatabase::families().contains(interFamily);
}

} // namespace

double Fonts::logicalDpiOf(const QPaintDevice* target)
{
    if (target && target->logicalDpiY() > 0)
        return target->logicalDpiY();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96.0;
}

bool Fonts::registerInter()
{
    // The font database exists only with the application object; until then nothing is kept.
    static bool registered = false;
    static bool available = false;
    if (!registered && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        available = registerFiles();
        registered = true;
    }
    return available;
}

QString Fonts::family() { return registerInter() ? interFamily : QStringLiteral("Sans Serif"); }

QFont::Weight Fonts::qtWeight(Weight weight)
{
    switch (weight) {
    case Weight::regular:
        return QFont::Normal;
    case Weight::medium:
        return QFont::Medium;
    case Weight::semibold:
        return QFont::DemiBold;
    case Weight::bold:
        return QFont::Bold;
    }
    return QFont::Normal;
}

QFont Fonts::ui(double pixelSize, Weight weight, const QPaintDevice* target)
{
    QFont font(family());
    font.setStyleHint(QFont::SansSerif);
    // setPixelSize takes whole pixels only; a point size in the target's logical DPI keeps 11.5.
    const double pixels = std::isfinite(pixelSize) && pixelSize > 0 ? pixelSize : 13.0;
    font.setPointSizeF(pixels * 72.0 / logicalDpiOf(target));
    font.setWeight(qtWeight(weight));
    // The layouts give sizes for the system's text, which is not hinted to the pixel grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}
