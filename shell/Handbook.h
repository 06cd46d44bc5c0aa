#pragma once

#include <QString>
#include <QUrl>

// The German handbook: HTML pages, one for each chapter, in docs/handbuch beside the program
// (where the build and the installation put it), else in the source tree the program was built
// from. The screenshots lie one folder above the pages, as in the source tree, so the pages'
// relative links hold in all three places.
class Handbook
{
public:
    // The folder that holds the handbook's pages; empty when neither place has them.
    static QString folder();
    // A file URL of a chapter: a page such as "namenliste.html", with or without "#anchor".
    // Throws a German message when the handbook cannot be found.
    static QUrl url(const QString &chapter);
    // Shows the chapter in the desktop's browser; throws a German message when that fails.
    static void open(const QString &chapter);
};
