/*
 * Turns the command-line words into one options object, in a single pass from left to right that
 * ends with an exception at an unknown word, a missing value or a value out of range. The helpers
 * convert the text and raise the errors, while parse() supplies the limits for each option.
 * AdapterModel relies on those limits when it divides by such a number or uses it as a length. The
 * help text describes the same options to the user.
 */
#include "SimOptions.h"

#include <charconv>
#include <stdexcept>

namespace {

// Accepts a decimal number that fills the whole text and lies between min and max, both included.
// from_chars skips no leading space and takes no plus sign, so " 5", "+5" and an empty text all
// end in the exception.
long long number(const std::string &option, const std::string &text, long long min, long long max)
{
    long long value = 0;
    const auto *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The check of ptr turns away "12a", where from_chars reads 12 and stops at the letter without
    // an error. A number too large for long long sets ec instead of wrapping round.
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max)
        throw std::runtime_error("Ungültiger Wert für " + option + ": \"" + text + "\" (erlaubt " +
                                 std::to_string(min) + " bis " + std::to_string(max) + ")");
    return value;
}

// Returns a new string rather than assigning a literal to the option: GCC 12 at -O2 and above
// warns falsely (-Wrestrict) about the overlap of a short literal assigned to a string.
std::string lineEnd(const std::string &name)
{
    if (name == "crlf")
        return std::string("\r\n");
    if (name == "lfcr")
        return std::string("\n\r");
    if (name == "cr")
        return std::string("\r");
    if (name == "lf")
        return std::string("\n");
    // The names are compared with regard to case, so "CRLF" ends here as well.
    throw std::runtime_error("Ungültiger Wert für --eol: \"" + name +
                             "\" (erlaubt crlf, lfcr, cr, lf)");
}

} // namespace

SimOptions SimOptions::parse(const std::vector<std::string> &args)
{
    SimOptions o;
    // Starts at the first element, so args must not hold the program's name; it would be taken for
    // an unknown option.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Fetches the word after the option and moves i past it, so the loop does not read the
        // value as an option. The word is taken whatever it looks like: "--dir --echo" sets the
        // directory to "--echo" and leaves the echo alone. As a was bound before i moves, messages
        // still name the option.
        auto value = [&]() -> const std::string & {
            if (i + 1 >= args.size())
                throw std::runtime_error("Option " + a + " braucht einen Wert");
            return args[++i];
        };
        // Parsing goes on after this, so a wrong option behind --help still throws.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--dir") {
            o.dir = value();
        } else if (a == "--port") {
            // Here and below, the upper limit also keeps the cast to the narrower type from
            // changing the value.
            o.port = static_cast<int>(number(a, value(), 1, 256));
        } else if (a == "--names") {
            o.namesFile = value();
        } else if (a == "--config") {
            o.configFile = value();
        } else if (a == "--edits") {
            o.editsFile = value();
        } else if (a == "--pace") {
            o.pace = static_cast<int>(number(a, value(), 0, 10'000'000));
        } else if (a == "--echo") {
            o.echo = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--eol") {
            o.eol = lineEnd(value());
        } else if (a == "--silent") {
            o.silent = true;
        } else if (a == "--garbage") {
            o.garbage = static_cast<int>(number(a, value(), 0, 10'000));
        } else if (a == "--seed") {
            o.seed = static_cast<unsigned>(number(a, value(), 0, 4'294'967'295LL));
        } else if (a == "--fault-every") {
            o.faultEvery = static_cast<int>(number(a, value(), 1, 1'000'000));
        } else if (a == "--cut") {
            // An odd length rounds up in sendRecord(): of seven bytes, four are sent.
            o.cut = true;
        } else if (a == "--long") {
            // Only lengthens. With 150, the 14 bytes of "ATNSNotruf;112" get 136 digits added,
            // while a record that is already longer stays whole.
            o.longLength = static_cast<int>(number(a, value(), 0, 100'000));
        } else if (a == "--nul") {
            // 0 is a real position, before the first byte; sendRecord() takes a negative number as
            // off. A position beyond the text puts the byte at its end.
            o.nulAt = static_cast<int>(number(a, value(), 0, 100'000));
        } else if (a == "--backspace") {
            // Inserted after the NUL, so the position counts that byte too: with --nul 2 and
            // --backspace 5, the backspace follows the fourth byte of the original text.
            o.backspaceAt = static_cast<int>(number(a, value(), 0, 100'000));
        } else if (a == "--split") {
            // Counts in the finished line, with its line end and the inserted bytes. A line of ten
            // bytes plus CR LF can be split between the two at 11, but 12 is its full length and
            // gives no pause.
            o.splitAt = static_cast<int>(number(a, value(), 0, 100'000));
        } else if (a == "--split-pause") {
            o.splitPauseMs = static_cast<int>(number(a, value(), 0, 600'000));
        } else if (a == "--hangup") {
            o.hangupAfter = number(a, value(), 0, 1'000'000'000'000LL);
        } else if (a == "--drop-every") {
            // keepStored() treats 0 as off, so the smallest value here is 1, which loses every
            // uploaded entry. With 3, the third and the sixth are lost.
            o.dropEvery = static_cast<int>(number(a, value(), 1, 1'000'000));
        } else if (a == "--name-length") {
            // 0 is a real limit and leaves uploaded names empty; entries that were in the list
            // from the start are not cut.
            o.nameLength = static_cast<int>(number(a, value(), 0, 100'000));
        } else if (a == "--pad-values") {
            // With 8, the value "112" gets five spaces, and a value of eight bytes or more stays
            // as it is.
            o.padValues = static_cast<int>(number(a, value(), 0, 100'000));
        } else {
            // Options are compared as whole words, so an abbreviation or the form "--port=2" ends
            // here too.
            throw std::runtime_error("Unbekannte Option \"" + a + "\" (siehe --help)");
        }
    }
    return o;
}

// The text is a literal, so the pointer stays valid for the whole run and must not be freed. It
// repeats limits and behaviour from parse(), AdapterModel and EditFile by hand, and nothing checks
// that they agree; a change there has to be made here as well.
const char *SimOptions::helpText()
{
    return R"(Aufruf: velkaro-sim [Optionen]

Simuliertes Telefon-Adapter-Gerät an einem Pseudoterminal. Legt DIR/COMn als
symbolischen Verweis auf die Slave-Seite an (ein alter Verweis auf ein
Pseudoterminal wird ersetzt, ein Verweis auf ein anderes Gerät bleibt und das
Programm endet mit Fehler), meldet dann auf der Standardausgabe eine Zeile
"ready <Slave-Pfad>" und beantwortet die Befehlszeilen des PCs.

Ort und Daten:
  --dir DIR            Verzeichnis für den Verweis COMn (Vorgabe: .)
  --port N             Nummer n des Verweises COMn, 1 bis 256 (Vorgabe: 2)
  --names DATEI        Namensliste; fehlt die Datei, gilt das Beispiel und die
                       Datei wird beim Speichern angelegt
  --config DATEI       Konfiguration, ebenso
  Ohne Datei gilt ein eingebautes Beispiel (30 Namen, 36 Einstellungen, cp850).
  Dateiformat: ein Eintrag je Zeile, Schlüssel "," Wert, Zeilenende LF. Der
  Schlüssel endet am ersten Komma, der Wert reicht bis zum Zeilenende; die Bytes
  bleiben, wie sie sind (jede Codepage), ein CR vor dem LF wird übergangen,
  Leerzeilen werden übersprungen. Gespeichert wird bei SIGUSR1 und beim Ende
  (SIGINT, SIGTERM, SIGHUP), über eine temporäre Datei.
  --edits DATEI        Änderungen wie am Tastenfeld des Telefons: bei jedem
                       SIGUSR2 wird DATEI neu gelesen und auf die Listen
                       angewandt, ganz oder gar nicht; danach meldet die
                       Standardausgabe "bearbeitet <Anzahl>" (bei einem Fehler
                       "bearbeitet 0" und den Grund auf der Fehlerausgabe).
                       Eine Änderung je Zeile:
                         [namen] bzw. [konfig]  welche Liste (zu Beginn namen)
                         +Schlüssel,Wert        Eintrag anhängen
                         ~Schlüssel,Wert        erster Eintrag des Schlüssels
                                                bekommt den Wert
                         >Schlüssel,Neu         erster Eintrag des Schlüssels
                                                heißt danach Neu
                         -Schlüssel             erster Eintrag des Schlüssels
                                                wird gelöscht
                       Zeilen mit "#" am Anfang und Leerzeilen zählen nicht.

Verhalten:
  --pace B             Bytes je Sekunde der Antworten (Vorgabe 240 wie 2400 Baud;
                       0 = so schnell wie möglich)
  --echo               Empfangene Bytes zurücksenden (auch ATE1/ATE0)
  --quiet              Keine Ergebniszeilen OK und ERROR

Befehle (Zeilen enden mit CR, LF wird übergangen, Groß-/Kleinschreibung des
Befehls egal):
  AT                   OK
  ATNG                 je Eintrag "ATNS" Name ";" Nummer, dann OK
  ATPG                 je Einstellung "ATPS" Schlüssel ";" Wert, dann OK
  ATNC                 leert die Namensliste, OK
  ATNS Name,Nummer     hängt einen Eintrag an (bis zum ersten Komma Name), OK
  ATPS Schlüssel,Wert  die erste ATPS-Zeile nach einem anderen Befehl beginnt
                       eine neue Konfiguration, jede hängt einen Eintrag an, OK
  ATR                  beendet die Konfigurationsübertragung, OK; ohne
                       ATPS-Zeile davor ist die Konfiguration danach leer
  ATE0, ATE1           Echo aus, ein; OK
  andere AT-Befehle    ERROR; Zeilen ohne AT und leere Zeilen: keine Antwort
  Jede Antwortzeile endet mit CR LF (siehe --eol).

Fehler einspielen (wirken auf Listenzeilen von ATNG und ATPG):
  --silent             Antwortet gar nicht (auch kein Echo), speichert aber
  --eol crlf|lfcr|cr|lf  Zeilenende jeder gesendeten Zeile
  --garbage N          Vor jeder betroffenen Listenzeile eine Zeile aus N
                       Zufallsbytes (alle Werte außer CR und LF) mit Zeilenende
  --seed S             Startwert des Zufallsgenerators (Vorgabe 1)
  --fault-every K      Nur jede K-te Listenzeile einer Antwort ist betroffen
                       (Vorgabe 1 = jede)
  --cut                Betroffene Zeilen brechen nach ihrer ersten Hälfte ab,
                       ohne Zeilenende
  --long L             Betroffene Zeilen werden mit Ziffern auf L Bytes verlängert
                       (ohne Zeilenende gezählt; z.B. 150)
  --nul P              NUL-Byte an Byte-Position P (ab 0) einfügen
  --backspace P        Backspace-Byte (8) an Position P einfügen
  --split P            Nach P Bytes der Zeile eine Pause einlegen
  --split-pause MS     Länge dieser Pause in ms (Vorgabe 500)
  --hangup N           Nach N gesendeten Bytes das Pseudoterminal schließen
                       (Auflegen); danach ein neues öffnen, den Verweis darauf
                       setzen und wieder "ready <Pfad>" melden (einmalig)

Fehler beim Speichern (wirken auf die ATNS- und ATPS-Zeilen einer Übertragung
zum Adapter; er antwortet trotzdem OK, und ATNG/ATPG senden danach, was er
gespeichert hat):
  --drop-every K       Jeden K-ten Eintrag einer Übertragung nicht speichern
                       (gezählt ab ATNC bzw. ab der ersten ATPS-Zeile)
  --name-length L      Gespeicherte Namen (ATNS) nach L Bytes abschneiden
  --pad-values W       Gespeicherte Werte mit Leerzeichen auf W Bytes auffüllen

  --help               Diese Hilfe

Beispiel: velkaro-sim --dir build/bin --port 2 --names namen.txt --config konfig.txt
)";
}
