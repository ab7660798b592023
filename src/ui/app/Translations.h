#pragma once

class QCoreApplication;

namespace ventrak {

// Every text of Ventrak is Ukrainian, so the toolkit's own texts (the
// standard buttons of message boxes, the file dialogs, the context menus of
// edit fields) are made Ukrainian too, whatever the system's locale: Qt's
// own Ukrainian translation from its translations folder, and over it the
// few button texts that translation lacks. Number formats are not touched:
// they follow the locale. False when Qt's translation was not found (the
// texts it covers stay English; the buttons still read Ukrainian).
bool installUkrainianTranslations(QCoreApplication &app);

} // namespace ventrak
