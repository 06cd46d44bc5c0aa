#pragma once

#include "tests/support/PtyPeer.h"
#include "tests/support/SimAdapter.h"

#include "config/F_ziele.h"
#include "namelist/F_namen.h"
#include "settings/ProgramDir.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A list window of either kind in a temporary program folder, whose COM2 is a real
// pseudo-terminal: with the test on the adapter's side, or left for the simulated adapter.
struct ListWindowFixture
{
    enum class Line { TestPeer, Simulated };

    // From init(): false when the folder or the terminal cannot be made.
    bool setUp(Line line = Line::TestPeer)
    {
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid())
            return false;
        ProgramDir::setPath(dir->path());
        if (line == Line::Simulated)
            return true;
        peer = std::make_unique<PtyPeer>(dir->path(), 2);
        return peer->isOpen();
    }

    // The simulated adapter (the velkaro-sim at program) on COM2, as fast as the terminal goes.
    bool startAdapter(const QString &program, const QStringList &extra = {})
    {
        return adapter.start(program, dir->path(), QStringList{"--pace", "0"} + extra);
    }

    // From cleanup().
    void tearDown()
    {
        if (form)
            form->hide();
        form.reset();
        peer.reset();
        adapter.stop();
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
    SimAdapter adapter;
    std::unique_ptr<ListForm> form;
};
