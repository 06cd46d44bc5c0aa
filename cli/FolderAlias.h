#pragma once

#include <QByteArray>
#include <QString>

// A folder given by a name that is not valid UTF-8 cannot pass through a QString; it is named
// through an open descriptor, /proc/self/fd/<n>, as the folder beside the program is. Messages
// show the name as it decodes.
class FolderAlias
{
public:
    // The folder argument as a QString: its decoded name, or the alias of an open descriptor.
    static QString argument(const QByteArray &bytes);
    // The text with the alias replaced by the name it stands for, and the program's folder as
    // it is shown to the user.
    static QString shown(QString text);

private:
    static QString s_alias;
    static QString s_shown;
};
