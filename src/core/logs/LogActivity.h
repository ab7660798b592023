#pragma once

#include <QString>

namespace ventrak {

class DiagnosticLogs;

// Which logs are switched on and which files are being written now, for the
// main window to show at a glance.
struct LogActivity {
    bool engine = false;     // "Вести лог діагностики"
    bool combined = false;   // "Вести лог діагностики (Микас+ГБО)"
    bool gas = false;        // "Лог діагностики" of the gas link
    bool engineTech = false; // "Технологічний лог"
    bool gasTech = false;    // "Технологічний лог обміну з газоблоком"
    // The diagnostic files open now; empty while a log that is on waits for
    // its link (an engine log opens with the first answer of a connection).
    QString engineFile; // the engine or the engine+gas log
    QString gasFile;
    QString logDir;

    bool any() const { return engine || combined || gas || engineTech || gasTech; }
    friend bool operator==(const LogActivity &, const LogActivity &) = default;
};

LogActivity logActivity(DiagnosticLogs &logs);

// One short line: "Запис: лог Мікас, тех. лог ГБО"; a log that is on but has
// no file yet is marked "(чекає)". Empty when no log is on.
QString logActivityText(const LogActivity &a);
// One line per log that is on: what it is and the file it goes to, or that it
// waits for its link.
QString logActivityDetails(const LogActivity &a);

} // namespace ventrak
