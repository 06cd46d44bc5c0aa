#include "shell/F_info.h"

#include "shell/Fonts.h"
#include "shell/VersionRecord.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {
constexpr int kCaptionRight = 113;
constexpr int kValueLeft = 128;
constexpr int kDescriptionWidth = 233;
constexpr int kDescriptionHeight = 48;
} // namespace

TFormAbout::TFormAbout(QWidget *parent, const QString &programFile) : ModalWindow(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("Informationen über Velkaro"));
    // A fixed dialog frame with neither system menu nor title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setClientSize(QSize(383, 331));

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
    // Laid out for three lines; a longer text grows downwards into the free space below.
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description->setGeometry(
        kValueLeft, 88, kDescriptionWidth,
        std::max(kDescriptionHeight, description->heightForWidth(kDescriptionWidth)));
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

    // Set last: every control has its own font, so the window font is never measured and its
    // face is not loaded at start-up.
    setFont(Fonts::window());

    FormCreate(programFile.isEmpty() ? QCoreApplication::applicationFilePath() : programFile);
}

QLabel *TFormAbout::addLabel(const char *name, const QString &text, int top, int edge,
                             bool rightAligned)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    // The record's text is shown as it stands, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::control());
    label->adjustSize();
    label->move(rightAligned ? edge - label->width() : edge, top);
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
        LabelStand->adjustSize();
    }
    if (const auto version = record.text(u"\\StringFileInfo\\040704E4\\FileVersion")) {
        LabelVersion->setText(*version);
        LabelVersion->adjustSize();
    }
}
