#include "shell/F_info.h"

#include "settings/ProgramDir.h"
#include "settings/VersionRecord.h"
#include "shell/Accelerators.h"
#include "shell/Fonts.h"

#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kCaptionRight = 113;
constexpr int kValueLeft = 128;
constexpr int kDescriptionWidth = 233;
constexpr int kDescriptionHeight = 176 - 88 - 8;
constexpr int kClientWidth = 383;
constexpr int kMargin = 8;
constexpr int kLabelHeight = 16;
} // namespace

TFormAbout::TFormAbout(QWidget *parent, const QString &programFile) : ModalWindow(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("Informationen über Velkaro"));
    // A fixed dialog frame with neither system menu nor title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setClientSize(QSize(kClientWidth, 331));

    addLabel("LabelProga", QStringLiteral("Programm:"), 16, kCaptionRight, true);
    addLabel("LabelProgrammName", QStringLiteral("Velkaro 32-Bit"), 16, kValueLeft, false);
    addLabel("LabelSt", QStringLiteral("Stand:"), 40, kCaptionRight, true);
    LabelStand = addLabel("LabelStand", QStringLiteral("XXXXXX"), 40, kValueLeft, false);
    addLabel("LabelVer", QStringLiteral("Version:"), 64, kCaptionRight, true);
    LabelVersion = addLabel("LabelVersion", QStringLiteral("XXX"), 64, kValueLeft, false);
    addLabel("LabelKurz", QStringLiteral("Kurzbeschreibung:"), 88, kCaptionRight, true);
    QLabel *description = addLabel(
        "LabelKurzbesch",
        QStringLiteral("Bearbeitung der Namensliste und der Konfiguration des ISDN-Telefons ascom "
                       "Eurit 30. Benötigt den Telefonadapter VTA-1 an einer seriellen "
                       "Schnittstelle (Bauanleitung im Velkaro-Handbuch)."),
        88, kValueLeft, false);
    // Laid out for three lines; a longer text runs on into the free space above the author.
    description->setWordWrap(true);
    description->setGeometry(kValueLeft, 88, kDescriptionWidth, kDescriptionHeight);
    addLabel("LabelProg", QStringLiteral("Programmierung:"), 176, kCaptionRight, true);
    addLabel("LabelProgrammierung1", QStringLiteral("Arno Quellbach"), 176, kValueLeft, false);
    addLabel("LabelProgrammierung2", QStringLiteral("eMail: arno.quellbach@example.org"), 200,
             kValueLeft, false);

    ButtonOK = new QPushButton(QStringLiteral("&Ok"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setFont(Fonts::control());
    ButtonOK->setGeometry(131, 280, 121, 25);
    ButtonOK->setDefault(true);
    ButtonOK->setFocus();
    connect(ButtonOK, &QPushButton::clicked, this, [this] { done(kResultOk); });
    // Only a button here: "o" without Alt presses it too.
    Accelerators::install(this, true);

    // Set last: every control has its own font, so the window font is never measured and its
    // face is not loaded at start-up.
    setFont(Fonts::window());

    FormCreate(programFile.isEmpty() ? ProgramDir::programFile() : programFile);
}

QLabel *TFormAbout::addLabel(const char *name, const QString &text, int top, int edge,
                             bool rightAligned)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    // The record's text is shown as it stands, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::control());
    // Boxes anchored at the column edge instead of sized to the text: measuring text loads the
    // font, which would hold up the start-up before the main menu appears.
    if (rightAligned) {
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setGeometry(0, top, edge, kLabelHeight);
    } else {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setGeometry(edge, top, kClientWidth - kMargin - edge, kLabelHeight);
    }
    return label;
}

void TFormAbout::FormCreate(const QString &programFile)
{
    // Either label may be filled while the other keeps its placeholder.
    const VersionRecord record = VersionRecord::fromProgramFile(programFile);
    if (record.isEmpty())
        return;
    if (const auto stand = record.text(u"\\StringFileInfo\\040704E4\\Stand")) {
        LabelStand->setText(*stand);
    }
    if (const auto version = record.text(u"\\StringFileInfo\\040704E4\\FileVersion")) {
        LabelVersion->setText(*version);
    }
}
