#include "app/icons/velkaro.xpm"
#include "config/F_ziele.h"
#include "namelist/F_namen.h"
#include "shell/Application.h"
#include "shell/DisplayCheck.h"
#include "shell/F_haupt.h"
#include "shell/F_info.h"
#include "shell/F_option.h"
#include "shell/HelpKey.h"
#include "shell/SingleInstance.h"

#include <QIcon>
#include <QPixmap>

#include <cstdio>
#include <exception>
#include <memory>

// The windows' start, in the module "velkaro-fenster.so" that the program opens when it is given
// no command.
extern "C" __attribute__((visibility("default"))) int velkaro_windows_main(int argc, char *argv[])
{
    // Before anything is created: without a display there is nothing to run.
    if (!DisplayCheck::reachable()) {
        std::fputs(DisplayCheck::message().constData(), stderr);
        return 1;
    }
    // A second start ends here: no window, no file, no output.
    if (SingleInstance::handOver())
        return 0;

    Application app(argc, argv);
    app.setWindowIcon(QIcon(QPixmap(velkaro_icon)));
    // F1 in every window and dialog opens the handbook at that window's chapter.
    HelpKey::install(&app);
    SingleInstance instance;
    instance.listen();

    try {
        // Created once, in this order; the first is the main window. Each lives to the end.
        auto formHaupt = std::make_unique<TFormHaupt>();
        auto formOptionen = std::make_unique<TFormOptionen>(formHaupt.get());
        auto formZiele = std::make_unique<TFormZiele>(formHaupt.get());
        auto formNamen = std::make_unique<TFormNamen>(formHaupt.get());
        auto formAbout = std::make_unique<TFormAbout>(formHaupt.get());
        formHaupt->setWindows(formNamen.get(), formZiele.get(), formAbout.get(),
                              formOptionen.get());
        instance.setMainWindow(formHaupt.get());

        formHaupt->show();
        app.exec();

        // Destroyed in the reverse order of creation.
        formAbout.reset();
        formNamen.reset();
        formZiele.reset();
        formOptionen.reset();
        formHaupt.reset();
    } catch (const std::exception &error) {
        Application::showError(QString::fromUtf8(error.what()));
    }
    return 0;
}
