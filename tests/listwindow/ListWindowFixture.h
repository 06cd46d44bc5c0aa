#pragma once

#include "PtyPeer.h"

#include "config/F_ziele.h"
#include "namelist/F_namen.h"
#include "shell/ProgramDir.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A list window of either kind in a temporary program folder, whose COM2 is a real
// pseudo-terminal with the test on the adapter's side.
struct ListWindowFixture
{
    // From init(): false when the folder or the terminal cannot be made.
    bool setUp()
    {
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid())
            return false;
        ProgramDir::setPath(dir->path());
        peer = std::make_unique<PtyPeer>(dir->path(), 2);
        return peer->isOpen();
    }

    // From cleanup().
    void tearDown()
    {
        if (form)
            form->hide();
        form.reset();
        peer.reset();
        ProgramDir::setPath(QString());
        dir.reset();
    }

    // "namen" for the name list, anything else for the configuration; shown, not yet active.
    ListForm *open(const QString &kind)
    {
        if (kind == QLatin1String("namen"))
            form = std::make_unique<TFormNamen>();
        else
            form = std::make_unique<TFormZiele>();
        form->show();
        return form.get();
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<PtyPeer> peer;
    std::unique_ptr<ListForm> form;
};
