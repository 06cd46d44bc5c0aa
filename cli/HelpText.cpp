/*
 * Holds the German help once, as a list of sections, and turns it into two forms: plain text for a
 * terminal and a manual page in roff. sections() and synopsis() supply the words; plainText() and
 * manPage() walk the same sections in the same order, so a change to the text reaches both. The
 * plain form breaks its lines itself through appendWrapped() and wrap(). The manual page leaves
 * that to the formatter and sends its texts through roff(), which escapes what would be read as
 * markup. Nothing is cached: each call builds its text anew.
 */
#include "HelpText.h"

#include <QStringList>

namespace {

// Longest line in characters, indent included. wrap() gets what is left: 79 - 2 = 77 for the text
// of a section and 79 - 6 = 73 for that of an item. Synopsis, terms, examples and code are not
// wrapped and may be longer, as the synopsis line of abgleichen is.
constexpr int kWidth = 79;
// Depth of an item's text and of its example. The term above them stands at two columns, written
// out in plainText(), so a change here moves only what is below the term.
constexpr int kIndent = 6;

// Fills lines greedily: a word goes on the current line if it still fits with one space before it,
// otherwise it opens the next. Lengths are counted in QChar and not in bytes, so an "ü" counts as
// one column although it takes two bytes in UTF-8. Text without words gives an empty list. Only
// the space separates words, so line breaks have to be split off by the caller, as appendWrapped()
// does.
QStringList wrap(const QString &text, int width)
{
    QStringList lines;
    QString line;
    // Skipping empty parts makes a run of spaces count as one and drops those at either end, so
    // extra spaces in a help text have no effect.
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the space that would join the word. At width 73 a line of 68 characters takes a
        // word of 4 (68 + 1 + 4 = 73), while a word of 5 gives 74 and moves down. An empty line
        // takes its first word whatever its length, so no empty line is stored and a word longer
        // than the width stands uncut on a line of its own.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines.append(line);
            line.clear();
        }
        if (!line.isEmpty())
            line += QLatin1Char(' ');
        line += word;
    }
    // The loop stores a line only when the next word overflows it, so the last one is still
    // pending here.
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// Appends the text to out as indented lines, each with its line break, so whatever follows starts
// at the margin. A "\n" in the text begins a new line but cannot make a blank one: an empty
// paragraph gives no lines from wrap(), so "a\n\nb" comes out like "a\nb".
void appendWrapped(QString &out, const QString &text, int indent)
{
    const QString pad(indent, QLatin1Char(' '));
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        // The indent is taken off the width first, so pad and line together keep to kWidth unless
        // a single word is too long for it.
        for (const QString &line : wrap(paragraph, kWidth - indent))
            out += pad + line + QLatin1Char('\n');
    }
}

// roff: a backslash must be doubled, a minus that is meant as such written \-, and a line that
// begins with a dot or an apostrophe would be read as a request.
QString roff(const QString &text)
{
    // One pass over the single characters, so the backslashes put in are not escaped again. \e is
    // the escape that prints a backslash. "--port" becomes "\-\-port", which prints as minus signs
    // that can be copied into a shell, where a typographic hyphen would not start an option.
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\e");
        else if (c == QLatin1Char('-'))
            out += QStringLiteral("\\-");
        else
            out += c;
    }
    // Lines are looked at only after the pass above, which would turn the backslash of \& into \e.
    // Each line is checked because the synopsis and the crontab example come in with several.
    QStringList lines = out.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // \& prints nothing and takes no room, but the dot is then no longer the first character:
        // a line starting with ".BAK" becomes "\&.BAK" and prints as .BAK. A line that began with
        // a minus needs no such help, as it now begins with a backslash.
        if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\'')))
            line.prepend(QStringLiteral("\\&"));
    }
    // join() puts breaks only between the lines, so the result ends without one unless the text
    // had it. manPage() adds the break itself, since the request that follows must start a line.
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Name and purpose on one line, in the "name - description" form of a manual page's NAME section,
// from which whatis and apropos take their entries. roff() turns the separating minus into the \-
// that is usual there. plainText() and usageHint() do without this line.
QString HelpText::name()
{
    return QStringLiteral("velkaro - Namensliste und Konfiguration des Telefons über den "
                          "Telefon-Adapter bearbeiten, sichern und wiederherstellen");
}

// One form of call per line, with no break after the last: plainText() and usageHint() split at
// the breaks and indent each piece, so a trailing one would print a line of two spaces. The call
// of abgleichen is spread over two literals but is one line. A new command needs its line here and
// its item under "Befehle" in sections(), because neither is derived from the other.
QString HelpText::synopsis()
{
    return QStringLiteral("velkaro\n"
                          "velkaro herunterladen namen|konfig [OPTIONEN]\n"
                          "velkaro hochladen namen|konfig [--pruefen] [OPTIONEN]\n"
                          "velkaro vergleichen namen|konfig [OPTIONEN]\n"
                          "velkaro abgleichen namen|konfig [--bei-konflikt telefon|tabelle|fragen] "
                          "[--probelauf] [OPTIONEN]\n"
                          "velkaro sicherungen [namen|konfig] [OPTIONEN]\n"
                          "velkaro wiederherstellen DATEI [OPTIONEN]\n"
                          "velkaro importieren DATEI [namen] [OPTIONEN]\n"
                          "velkaro exportieren DATEI [namen|konfig] [OPTIONEN]\n"
                          "velkaro --hilfe\n"
                          "velkaro --version");
}

// The help as data, filled by position: a section holds title, running text, items and code; an
// item holds term, text and example. A row that stops early leaves the rest empty, and {} skips a
// place, as "Beispiel" does with the items to reach its code. A "\n" in a running text separates
// paragraphs. Code is for lines that must keep their breaks, such as those of a crontab. The texts
// carry no indents and no roff escapes, since the two writers add their own.
QList<HelpText::Section> HelpText::sections()
{
    // The texts describe what other classes do, so a change there has to be carried over by hand.
    // For example, "exportieren" says that a device or a named pipe is written directly and that a
    // folder, a block device or a socket is refused, which ExportFile::write() decides by the mode
    // of the target. "vergleichen" lets a window keep the table open, which rests on the shared
    // lock in CompareCommand::run(). Neighbouring literals are joined without a gap, so each piece
    // needs its own space at the seam.
    return {
        {QStringLiteral("Beschreibung"),
         QStringLiteral(
             "Ohne Argumente (oder nur mit Optionen von Qt wie -platform oder -style) startet "
             "Velkaro mit seinen Fenstern. Mit einem Befehl arbeitet es ohne Fenster und ohne "
             "grafische Anzeige, etwa aus einem Skript oder von cron. Die Tabellen namen.DBF "
             "(Namensliste) und Konfig.DBF (Konfiguration) liegen neben dem Programm, ebenso die "
             "Einstellungsdatei Velkaro.INI.\n"
             "Vor jedem Herunterladen, Hochladen, Wiederherstellen und Importieren wird die "
             "Tabelle in den "
             "Ordner Sicherungen neben ihr kopiert, als namen-JJJJMMTT-hhmmss.DBF bzw. "
             "Konfig-JJJJMMTT-hhmmss.DBF (Ortszeit; eine zweite Sicherung in derselben Sekunde "
             "erhält -2, -3 ... angehängt). Gleicht die Tabelle Byte für Byte der neuesten "
             "Sicherung, wird keine weitere angelegt. Die neuesten 30 Sicherungen jeder Tabelle "
             "bleiben. Lässt sich die Sicherung nicht schreiben, wird nichts gesendet oder "
             "gespeichert.\n"
             "Ein Befehl wird entweder ganz ausgeführt, oder Tabellen, Sicherungen und "
             "Exportdatei bleiben, wie sie waren; der Rückgabewert sagt, welches von beiden. "
             "Eine Tabelle wird immer als ganze neue Datei geschrieben und in einem Schritt an "
             "die Stelle der alten gesetzt. Was ein abgebrochener Lauf an temporären Dateien "
             "neben den Tabellen hinterlassen hat (namen.DBF.XXXXXX und ähnliche), räumt der "
             "nächste Befehl in diesem Ordner weg.\n"
             "SIGINT (Strg+C), SIGTERM und SIGHUP beenden jeden Befehl mit einer Zeile auf der "
             "Standardfehlerausgabe und dem Rückgabewert 130, 143 bzw. 129. Die Sperre des "
             "Ordners wird dabei frei, der nächste Befehl läuft sofort. Ein abgebrochenes "
             "Hochladen meldet, dass das Telefon die Liste möglicherweise nur zum Teil hat."),
         {}},
        {QStringLiteral("Befehle"),
         {},
         {{QStringLiteral("herunterladen namen|konfig"),
           QStringLiteral(
               "Lädt die Namensliste (namen) oder die Konfiguration (konfig) aus dem Telefon in "
               "namen.DBF bzw. Konfig.DBF. Das Protokoll des Adapters kennt kein Endezeichen: "
               "das Herunterladen endet, wenn der Adapter --ruhe Sekunden lang nichts mehr "
               "gesendet hat. Bis dahin sammelt velkaro die Liste im Speicher; erst dann ersetzt "
               "sie die Tabelle in einem Schritt, und die alte bleibt als .BAK und in den "
               "Sicherungen. Sendet der Adapter nichts, bricht die Verbindung ab oder wird "
               "velkaro unterbrochen, bleibt die Tabelle, wie sie war. Zeilen des Adapters, die "
               "keine Zeile der Tabelle ergeben (ohne Trennzeichen, oder ein Name mit \",\" oder "
               "\";\"), zählt die Zusammenfassung als abgewiesen. Vor der Anfrage wartet "
               "velkaro, bis die Leitung eine halbe Sekunde lang still ist (höchstens 30 "
               "Sekunden), damit der Rest einer früheren, unterbrochenen Antwort nicht als neue "
               "Liste gilt; ebenso beim Vergleichen und bei --pruefen."),
           QStringLiteral("velkaro herunterladen namen --port 2")},
          {QStringLiteral("hochladen namen|konfig"),
           QStringLiteral("Schreibt die Tabelle ins Telefon, Zeile für Zeile so schnell, wie die "
                          "Leitung (2400 Baud) sie abnimmt, und endet, wenn alles gesendet ist. "
                          "Eine fehlende Tabelle wird nicht hochgeladen. Vorher wird die Tabelle "
                          "geprüft: Zeilen, die das Telefon nicht oder anders übernehmen wird "
                          "(Name oder Nummer länger als 20 Zeichen, Komma oder Semikolon im Namen, "
                          "leerer Name, andere Zeichen als Ziffern in der Nummer, Zeichen, die der "
                          "Zeichensatz nicht kennt, doppelte Zeilen), werden aufgeführt, ebenso "
                          "eine leere Tabelle, die die Liste im Telefon leeren würde. An einem "
                          "Terminal fragt velkaro dann, ob trotzdem hochgeladen werden soll; sonst "
                          "endet es mit Rückgabewert 6, ohne etwas zu senden, außer mit "
                          "--trotzdem."),
           QStringLiteral("velkaro hochladen konfig --geraet /dev/ttyUSB0")},
          {QStringLiteral("vergleichen namen|konfig"),
           QStringLiteral(
               "Liest die Namensliste oder die Konfiguration aus dem Telefon, nur in den "
               "Speicher, und vergleicht sie mit der Tabelle so, wie das Telefon sie speichert "
               "(Leerzeichen am Ende zählen nicht). Ausgegeben werden die Einträge nur im "
               "Telefon, nur in der Tabelle und die in beiden, aber verschieden (Name oder "
               "Nummer; in der Konfiguration der Wert zum Schlüssel), mit ihrer Anzahl. Die "
               "Tabelle bleibt unverändert; es entsteht weder eine .BAK noch eine Sicherung. "
               "Ein Fenster darf die Tabelle dabei offen haben, aber nicht die Schnittstelle: "
               "ein offenes Listenfenster hält seine Schnittstelle, und benutzt es dieselbe, "
               "endet vergleichen mit Rückgabewert 2 und sagt das. Rückgabewert 0, wenn beide "
               "gleich sind, sonst 5."),
           QStringLiteral("velkaro vergleichen namen")},
          {QStringLiteral("abgleichen namen|konfig"),
           QStringLiteral(
               "Bringt Telefon und Tabelle in beide Richtungen zusammen, ohne eine Änderung auf "
               "einer Seite zu verlieren. Nach jedem Herunterladen, Hochladen, Zurücklesen "
               "(--pruefen, auch in den Fenstern) und Abgleichen bleibt die Liste, wie das "
               "Telefon sie dann hielt, in Sicherungen/Abgleich/namen-stand.DBF bzw. "
               "Konfig-stand.DBF. abgleichen liest die Liste des Telefons in den Speicher und "
               "ermittelt gegen diesen Stand, was im Telefon und was in der Tabelle neu, "
               "geändert oder gelöscht ist; Einträge werden gepaart wie bei vergleichen (die "
               "ganze Zeile, dann der Name, dann die Nummer; die Konfiguration nach dem "
               "Schlüssel). Eine Änderung auf nur einer Seite wird übernommen, dieselbe Änderung "
               "auf beiden Seiten einmal. Verschiedene Änderungen desselben Eintrags und ein "
               "Eintrag, der auf einer Seite geändert und auf der anderen gelöscht wurde, sind "
               "Konflikte. Gab es noch keinen Austausch, werden beide Listen vereinigt, gleiche "
               "Einträge einmal, und der Plan sagt das. Brach ein Hochladen ab, gilt, was davon "
               "im Telefon fehlt, nicht als dort gelöscht: es wird erneut gesendet.\n"
               "Der Plan steht auf der Standardausgabe. Konflikte entscheidet --bei-konflikt; "
               "ohne die Option fragt velkaro an einem Terminal je Konflikt (Telefon, Tabelle "
               "oder, in der Namensliste, beide behalten). Ist die Standardeingabe kein "
               "Terminal, ändert velkaro bei Konflikten nichts und endet mit Rückgabewert 5. "
               "Sonst kommt die Tabelle in die Sicherungen, die abgeglichene Liste wird die "
               "Tabelle, wird wie bei hochladen geprüft und hochgeladen, zurückgelesen und "
               "verglichen (\"30 von 30 Einträgen bestätigt\"), und der Stand wird neu "
               "geschrieben. Was sich nur in der Tabelle ändert, wird nicht gesendet. "
               "Rückgabewert 0, wenn beide Seiten danach übereinstimmen, sonst 5. Ein "
               "unterbrochener Abgleich verliert nichts: der nächste bringt beide Seiten "
               "zusammen."),
           QStringLiteral("velkaro abgleichen namen --bei-konflikt fragen")},
          {QStringLiteral("sicherungen [namen|konfig]"),
           QStringLiteral("Listet die Sicherungen beider Tabellen oder einer, die älteste zuerst: "
                          "Datum, Zahl der Zeilen, Größe in Bytes und Datei. Eine Sicherung, "
                          "die wiederherstellen nicht annehmen würde, steht dort als "
                          "\"beschädigt\" statt mit ihrer Zeilenzahl."),
           QStringLiteral("velkaro sicherungen namen")},
          {QStringLiteral("wiederherstellen DATEI"),
           QStringLiteral(
               "Macht eine Sicherung wieder zur aktuellen Tabelle; welche, sagt der Dateiname "
               "(namen-... oder Konfig-...). Ein Name ohne Ordner wird im Ordner Sicherungen "
               "gesucht. Die ersetzte Tabelle kommt vorher selbst in die Sicherungen, und diese "
               "Sicherung bleibt immer: mit --behalten N bleiben genau N, die neueste darunter. "
               "Danach bringt \"hochladen\" sie ins Telefon."),
           QStringLiteral("velkaro wiederherstellen namen-20261216-030000.DBF")},
          {QStringLiteral("importieren DATEI [namen]"),
           QStringLiteral(
               "Liest ein Adressbuch (vCard 2.1, 3.0 oder 4.0, CSV von Tabellen, Outlook, "
               "Thunderbird oder Google Kontakte, oder das XML-Telefonbuch einer FRITZ!Box) in die "
               "Namensliste namen.DBF ein; welches Format, sagt die Endung (.vcf, .csv, .xml) "
               "oder --format. Eine CSV-Datei braucht eine Kopfzeile, die eine Spalte mit "
               "Rufnummern nennt (etwa \"Telefon\" oder \"Mobile Phone\"). Die "
               "Rufnummern werden so geschrieben, wie das Telefon sie vom Heimatland aus wählt "
               "(Schlüssel \"Land\" im Abschnitt [Optionen] von Velkaro.INI, Vorgabe DE). Namen "
               "werden so angepasst, wie das Telefon sie nimmt: \",\" und \";\" werden zu "
               "Leerzeichen, ohne Personennamen gilt der Firmenname, Buchstaben, die der "
               "Zeichensatz der Tabelle nicht hat, werden in lateinischen Buchstaben geschrieben, "
               "Symbole und Emoji entfallen; hat ein Kontakt mehrere Rufnummern, steht hinter dem "
               "Namen \"mobil\", \"privat\", \"Büro\" oder \"Fax\", und der Name wird auf "
               "20 Zeichen gekürzt. Was schon mit Name und Rufnummer in der Liste steht, wird "
               "übersprungen. Die Zusammenfassung (hinzugefügt, angepasst, gekürzt, übersprungen) "
               "steht auf der Standardausgabe. Danach kommt die Tabelle in die Sicherungen, und "
               "alle neuen Zeilen werden in einem Schritt angehängt: die Tabelle mit ihnen wird "
               "als neue Datei geschrieben und ersetzt die alte erst, wenn sie vollständig ist. "
               "Jedes Programm liest danach entweder die alten Zeilen oder alle neuen."),
           QStringLiteral("velkaro importieren adressbuch.vcf --probelauf")},
          {QStringLiteral("exportieren DATEI [namen|konfig]"),
           QStringLiteral(
               "Schreibt die Namensliste als vCard 3.0, CSV oder FRITZ!Box-Telefonbuch (XML, "
               "zum Einlesen in den Router) in DATEI, die Konfiguration nur als CSV "
               "(Schlüssel, Wert, Beschreibung); welches Format, sagt die Endung (.vcf, .csv, "
               ".xml) oder --format. vCard schreibt die Rufnummern international (+49...), "
               "damit ein anderes Adressbuch sie auch im Ausland wählt. CSV in UTF-8 mit \";\" "
               "als Trennzeichen; ein Feld, das mit =, +, -, @ oder Tabulator beginnt, bekommt "
               "ein ' davor, damit eine Tabellenkalkulation es nicht als Formel ausführt (der "
               "Import nimmt es wieder weg). Eine vorhandene DATEI wird erst ersetzt, wenn die "
               "neue ganz geschrieben ist; misslingt das Schreiben, bleibt die alte unversehrt. "
               "Ein Export liest nur und läuft darum auch, während ein Fenster die Tabelle offen "
               "hat. DATEI - schreibt auf die Standardausgabe (dann mit --format). Ein Gerät oder "
               "eine benannte Pipe wird direkt beschrieben, nie ersetzt; einen Ordner, ein "
               "Blockgerät oder einen Socket lehnt velkaro mit Rückgabewert 3 ab, ebenso ein "
               "Schreiben, das misslingt (etwa weil kein Platz mehr ist)."),
           QStringLiteral("velkaro exportieren - --format csv")}}},
        {QStringLiteral("Optionen"),
         QStringLiteral("Eine Option, die der Befehl nicht kennt, wird abgelehnt (Rückgabewert "
                        "1), nicht übergangen. --port, --geraet, --protokoll und --ruhe gelten "
                        "für herunterladen, hochladen, vergleichen und abgleichen; --behalten "
                        "für herunterladen, hochladen, wiederherstellen, importieren und "
                        "abgleichen; "
                        "--nicht-warten für alle Befehle außer sicherungen; --verzeichnis für "
                        "alle."),
         {{QStringLiteral("--port N"),
           QStringLiteral("Serielle Schnittstelle COMn wie in den Fenstern: die Datei COMn neben "
                          "dem Programm, wenn es sie gibt (ein Verweis auf das Gerät), sonst "
                          "/dev/ttyS<n-1>. Vorgabe: die Schnittstelle aus Velkaro.INI."),
           QStringLiteral("velkaro herunterladen konfig --port 1")},
          {QStringLiteral("--geraet GERÄT"),
           QStringLiteral("Das Gerät der seriellen Schnittstelle selbst, statt --port."),
           QStringLiteral("velkaro herunterladen namen --geraet /dev/ttyUSB0")},
          {QStringLiteral("--protokoll DATEI"),
           QStringLiteral("Schreibt alles, was der Adapter gesendet hat, Zeile für Zeile in "
                          "DATEI, wie es das Fenster unter \"Debug\" zeigt."),
           QStringLiteral("velkaro herunterladen namen --protokoll adapter.txt")},
          {QStringLiteral("--verzeichnis ORDNER"),
           QStringLiteral("Arbeitet mit den Tabellen und Sicherungen in ORDNER statt neben dem "
                          "Programm."),
           QStringLiteral("velkaro sicherungen --verzeichnis /srv/telefon")},
          {QStringLiteral("--ruhe SEKUNDEN"),
           QStringLiteral("So lange muss der Adapter schweigen, bis ein Herunterladen (auch "
                          "beim Vergleichen und bei --pruefen) als beendet gilt (1 bis 3600, "
                          "Vorgabe 3). Kommt nach der Anfrage so lange "
                          "gar nichts, endet velkaro mit Rückgabewert 4."),
           QStringLiteral("velkaro herunterladen namen --ruhe 5")},
          {QStringLiteral("--behalten N"),
           QStringLiteral("So viele Sicherungen jeder Tabelle bleiben (1 bis 100000). Vorgabe: "
                          "der Schlüssel \"behalten\" im Abschnitt [Optionen] von Velkaro.INI, "
                          "sonst 30."),
           QStringLiteral("velkaro herunterladen namen --behalten 90")},
          {QStringLiteral("--nicht-warten"),
           QStringLiteral("Arbeitet schon ein anderes Velkaro mit den Tabellen desselben Ordners, "
                          "wartet velkaro sonst, bis es fertig ist; mit dieser Option endet es "
                          "sofort mit Rückgabewert 2."),
           QStringLiteral("velkaro hochladen namen --nicht-warten")},
          {QStringLiteral("--pruefen"),
           QStringLiteral("Nur bei \"hochladen\": liest die Liste nach dem Hochladen zurück, "
                          "sobald alles gesendet ist, und vergleicht sie wie \"vergleichen\". "
                          "Gesendet wird beim Hochladen dasselbe wie ohne die Option. Meldet "
                          "\"30 von 30 Einträgen bestätigt\" oder die abweichenden Einträge "
                          "(Rückgabewert 5)."),
           QStringLiteral("velkaro hochladen namen --pruefen")},
          {QStringLiteral("--trotzdem"),
           QStringLiteral("Lädt beim Hochladen und Abgleichen auch dann hoch, wenn die Prüfung "
                          "davor etwas findet; die Funde werden trotzdem aufgeführt."),
           QStringLiteral("velkaro hochladen namen --trotzdem")},
          {QStringLiteral("--format vcard|csv|fritzbox"),
           QStringLiteral("Das Format der DATEI von importieren und exportieren, wenn ihre Endung "
                          "es nicht sagt oder etwas anderes sagt."),
           QStringLiteral("velkaro exportieren router.txt --format fritzbox")},
          {QStringLiteral("--probelauf"),
           QStringLiteral("Zeigt bei importieren nur die Zusammenfassung, bei abgleichen nur den "
                          "Plan, und ändert nichts; wie ein Export läuft ein Probelauf auch, "
                          "während ein Fenster die Tabelle offen hat. Ein Probelauf von "
                          "abgleichen endet mit Rückgabewert 5, wenn Konflikte offen sind."),
           QStringLiteral("velkaro importieren kontakte.csv --probelauf")},
          {QStringLiteral("--bei-konflikt telefon|tabelle|fragen"),
           QStringLiteral("Nur bei \"abgleichen\": jeder Konflikt wird so entschieden, wie das "
                          "Telefon bzw. die Tabelle den Eintrag hat; fragen fragt je Konflikt "
                          "(nur an einem Terminal, sonst bleiben die Konflikte offen)."),
           QStringLiteral("velkaro abgleichen namen --bei-konflikt tabelle")},
          {QStringLiteral("--hilfe, --help"), QStringLiteral("Zeigt diese Hilfe."),
           QStringLiteral("velkaro --hilfe")},
          {QStringLiteral("--version"),
           QStringLiteral("Zeigt Namen und Version des Programms aus seinem Versionseintrag."),
           QStringLiteral("velkaro --version")}}},
        {QStringLiteral("Fortschritt"),
         QStringLiteral(
             "Ist die Standardfehlerausgabe ein Terminal, zeigt velkaro dort eine "
             "Fortschrittszeile: "
             "Einträge oder Zeilen, Bytes und die verbleibende Zeit bei 240 Bytes je Sekunde. "
             "Sonst erscheint dort nur die Zusammenfassung am Ende."),
         {}},
        {QStringLiteral("Rückgabewerte"),
         QStringLiteral("Jeder Fehler wird außerdem in einer Zeile auf der Standardfehlerausgabe "
                        "beschrieben, mit der Schnittstelle oder Datei und der Ursache."),
         {{QStringLiteral("0"), QStringLiteral("Erledigt."), {}},
          {QStringLiteral("1"), QStringLiteral("Falscher Aufruf."), {}},
          {QStringLiteral("2"),
           QStringLiteral("Die Schnittstelle lässt sich nicht öffnen oder ist belegt (auch von "
                          "einem offenen Velkaro-Fenster), die Verbindung zum Adapter ist "
                          "während der Übertragung abgebrochen, die Leitung kommt vor der "
                          "Anfrage nicht zur Ruhe, oder ein anderes Velkaro arbeitet mit den "
                          "Tabellen (mit --nicht-warten). Die Tabelle bleibt dann, wie sie war."),
           {}},
          {QStringLiteral("3"),
           QStringLiteral("Eine Tabelle, Sicherung, Protokolldatei oder ein Adressbuch lässt sich "
                          "nicht lesen oder schreiben, oder im Adressbuch steht keine Rufnummer im "
                          "gewählten Format."),
           {}},
          {QStringLiteral("4"),
           QStringLiteral("Der Adapter hat nach der Anfrage innerhalb von --ruhe Sekunden nichts "
                          "gesendet."),
           {}},
          {QStringLiteral("5"),
           QStringLiteral("Telefon und Tabelle unterscheiden sich (vergleichen, hochladen "
                          "--pruefen, abgleichen); die Einträge stehen auf der Standardausgabe. "
                          "Bei abgleichen auch: Konflikte sind offen, und es wurde nichts "
                          "geändert."),
           {}},
          {QStringLiteral("6"),
           QStringLiteral("Die Prüfung vor dem Hochladen hat etwas gefunden, und es wurde nichts "
                          "gesendet: ohne --trotzdem, wenn die Standardeingabe kein Terminal ist, "
                          "oder weil die Frage verneint wurde."),
           {}},
          {QStringLiteral("129, 130, 143"),
           QStringLiteral("Abgebrochen durch SIGHUP, SIGINT bzw. SIGTERM; Tabellen, Sicherungen "
                          "und Exportdatei sind, wie sie waren. Ein abgebrochener Abgleich kann "
                          "die Tabelle schon abgeglichen haben; der nächste Abgleich macht "
                          "weiter, ohne etwas zu verlieren."),
           {}}}},
        {QStringLiteral("Beispiel"),
         QStringLiteral("Jede Nacht um 3 Uhr die Namensliste sichern und danach als vCard "
                        "für ein anderes Adressbuch ablegen; läuft das Herunterladen noch, wartet "
                        "der Export darauf (crontab -e):"),
         {},
         QStringLiteral("0 3 * * * $HOME/Velkaro/velkaro herunterladen namen --nicht-warten\n"
                        "5 3 * * * $HOME/Velkaro/velkaro exportieren $HOME/telefonbuch.vcf")},
        {QStringLiteral("Beispiel: Abgleich"),
         QStringLiteral("Jeden Abend um 22 Uhr Telefon und Tabelle abgleichen; ohne Terminal "
                        "bleiben Konflikte offen (Rückgabewert 5), cron schickt dann die "
                        "Ausgabe per E-Mail, und ein Abgleich am Terminal entscheidet sie:"),
         {},
         QStringLiteral("0 22 * * * $HOME/Velkaro/velkaro abgleichen namen --nicht-warten")},
        {QStringLiteral("Siehe auch"),
         QStringLiteral("Das Handbuch erklärt Velkaro Schritt für Schritt, vom Anschließen des "
                        "Adapters bis zu den Rückgabewerten: docs/handbuch/index.html im Ordner "
                        "des Programms, in einem Browser zu öffnen. In den Fenstern öffnet F1 es "
                        "beim Kapitel des Fensters."),
         {}},
    };
}

// Builds the full help for a terminal: the synopsis, then the sections in their order. Titles
// stand at the margin, running texts, terms and code two columns in, item texts and examples six.
// So "--port N" is at column two, with its explanation and the line "Beispiel: velkaro
// herunterladen konfig --port 1" below it at six.
QString HelpText::plainText()
{
    QString out = QStringLiteral("Aufruf:\n");
    for (const QString &line : synopsis().split(QLatin1Char('\n')))
        out += QStringLiteral("  ") + line + QLatin1Char('\n');
    for (const Section &section : sections()) {
        // The break in front makes the blank line between sections. That works because each part
        // before it ends its own last line.
        out += QLatin1Char('\n') + section.title + QStringLiteral(":\n");
        // "Befehle" has no running text and goes from its title straight to its items.
        if (!section.text.isEmpty())
            appendWrapped(out, section.text, 2);
        for (const Item &item : section.items) {
            out += QStringLiteral("  ") + item.term + QLatin1Char('\n');
            appendWrapped(out, item.text, kIndent);
            // The exit codes have no example. Where there is one, it is not wrapped, so the
            // command can be copied in one piece.
            if (!item.example.isEmpty())
                out += QString(kIndent, QLatin1Char(' ')) + QStringLiteral("Beispiel: ") +
                       item.example + QLatin1Char('\n');
        }
        // Split but not wrapped, since a crontab entry has to stay on one line. Skipping empty
        // parts is needed for the sections without code: splitting an empty string would otherwise
        // give one empty part and print a line of two spaces. It also drops a blank line within
        // the code, which manPage() would keep.
        for (const QString &line : section.code.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out += QStringLiteral("  ") + line + QLatin1Char('\n');
    }
    return out;
}

// The short form: the same synopsis as at the top of plainText(), then where to find the rest. It
// does not touch sections(), so a call added to synopsis() shows up here while a new option
// described only there does not.
QString HelpText::usageHint()
{
    QString out = QStringLiteral("Aufruf:\n");
    for (const QString &line : synopsis().split(QLatin1Char('\n')))
        out += QStringLiteral("  ") + line + QLatin1Char('\n');
    out += QStringLiteral("Mehr unter: velkaro --hilfe\n");
    return out;
}

// Writes the same content as a manual page of section 1. The requests, such as .SH and .TP, are
// put in as literals and only the texts go through roff(); escaping the finished page instead
// would turn the requests into printed text as well. A request counts only at the start of a line,
// so each piece appended here has to end with a line break. .TH must come first, as it sets up the
// page for the macros after it.
QByteArray HelpText::manPage(const QString &version)
{
    QString out;
    // The version goes between double quotes without passing through roff(), so it must hold
    // neither a double quote, which would end the argument, nor a backslash, which would start an
    // escape. "1.04" gives "Velkaro 1.04".
    out += QStringLiteral(".TH VELKARO 1 \"\" \"Velkaro %1\" \"Benutzerbefehle\"\n").arg(version);
    out += QStringLiteral(".SH NAME\n") + roff(name()) + QLatin1Char('\n');
    // .nf turns filling off, or the calls would run together into one paragraph; .fi turns it on
    // again for the sections. The break before .fi is written out because the escaped synopsis
    // ends without one.
    out += QStringLiteral(".SH AUFRUF\n.nf\n") + roff(synopsis()) + QStringLiteral("\n.fi\n");
    for (const Section &section : sections()) {
        // Put in capitals before roff() and not after it, since the change of case would also
        // reach the escapes and make \E of \e. "Rückgabewerte" becomes "RÜCKGABEWERTE".
        out += QStringLiteral(".SH ") + roff(section.title.toUpper()) + QLatin1Char('\n');
        // The test matters here: splitting an empty text still gives one part, so "Befehle" would
        // get an empty paragraph ahead of its first item.
        if (!section.text.isEmpty()) {
            // A paragraph goes out as one long input line, which the formatter fills to the width
            // of the reader's terminal. Each gets its own .PP and so stands apart from the next,
            // unlike in plainText(), where paragraphs follow each other without a blank line.
            for (const QString &paragraph : section.text.split(QLatin1Char('\n')))
                out += QStringLiteral(".PP\n") + roff(paragraph) + QLatin1Char('\n');
        }
        for (const Item &item : section.items) {
            // .TP takes the next line as the tag and sets what follows indented beneath it. .B
            // prints the tag in bold and joins its arguments with spaces, so "--ruhe SEKUNDEN"
            // needs no quotes; a double quote in a term would be read as quoting, and no term has
            // one. The item's text goes in whole: a "\n" in it, as in "abgleichen", is a gap
            // between words in filled text and starts no paragraph.
            out += QStringLiteral(".TP\n.B ") + roff(item.term) + QLatin1Char('\n') +
                   roff(item.text) + QLatin1Char('\n');
            // .br begins a new line within the item, where .PP would end its indent. \fB and \fR,
            // bold and back to roman, stay outside roff(), which would print them as text.
            if (!item.example.isEmpty())
                out += QStringLiteral(".br\nBeispiel: \\fB") + roff(item.example) +
                       QStringLiteral("\\fR\n");
        }
        // Lines are kept as they stand, as for the synopsis, and .PP sets the block apart from the
        // text before it. The escaped minus counts here too: a reader copies "--nicht-warten" from
        // the page into a crontab.
        if (!section.code.isEmpty())
            out += QStringLiteral(".PP\n.nf\n") + roff(section.code) + QStringLiteral("\n.fi\n");
    }
    // The page is handed over as UTF-8 because the texts hold umlauts, so it has to be formatted
    // as UTF-8 too.
    return out.toUtf8();
}
