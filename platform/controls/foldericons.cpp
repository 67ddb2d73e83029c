#include "platform/controls/foldericons.h"

#include <QApplication>
#include <QImageReader>
#include <QPixmap>
#include <QStyle>

namespace FolderIcons {

namespace {

struct Source {
    const char* qtPicture;
    QStyle::StandardPixmap standard;
};

Source sourceOf(Kind kind) {
    switch (kind) {
        case Kind::Open:
            return {"diropen", QStyle::SP_DirOpenIcon};
        case Kind::Closed:
            return {"dirclosed", QStyle::SP_DirClosedIcon};
        case Kind::Link:
            return {"dirlink", QStyle::SP_DirLinkIcon};
    }
    return {"dirclosed", QStyle::SP_DirClosedIcon};
}

}  // namespace

QIcon icon(Kind kind) {
    const Source source = sourceOf(kind);
    // A desktop whose theme draws folders: the style's, which draws a link as the theme's folder marked.
    // "hicolor" is what Qt names where no desktop theme is set: it holds programs' icons, not folders, and
    // looking for one in its hundred folders took 7 ms.
    const QString theme = QIcon::themeName();
    if (QGuiApplication::desktopSettingsAware() && !theme.isEmpty() && theme != u"hicolor" &&
        QIcon::hasThemeIcon(QStringLiteral("folder")))
        return QApplication::style()->standardIcon(source.standard);
    // 16 and 32 pixels: the rows' size at any scale up to twice; the 128-pixel ones would add a millisecond.
    QIcon icon;
    for (const int size : {16, 32}) {
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                .arg(QLatin1String(source.qtPicture))
                                .arg(size),
                            "png");
        reader.setAutoDetectImageFormat(false);
        const QImage picture = reader.read();
        if (!picture.isNull()) icon.addPixmap(QPixmap::fromImage(picture));
    }
    // A Qt that keeps its pictures elsewhere: the style's, however it reads them.
    return icon.isNull() ? QApplication::style()->standardIcon(source.standard) : icon;
}

}  // namespace FolderIcons
