#pragma once

#include <QFont>

// The pixel fonts every window is laid out for: they do not follow the desktop's font size.
class Fonts
{
public:
    static QFont window() { return pixelFont(QStringLiteral("System")); }
    static QFont control() { return pixelFont(QStringLiteral("Arial")); }

private:
    static QFont pixelFont(const QString &family)
    {
        QFont font(family);
        font.setPixelSize(13);
        return font;
    }
};
