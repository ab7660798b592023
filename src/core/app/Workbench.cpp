/*
 * Joins the engine link and the gas link, each run by a LinkThread, to the grids, the memory
 * images, the logs, the settings and the record of the visit. Answers travel by signal from the
 * links' workers to the models and to m_visit, along connections made in the constructor,
 * setLiveViews() and connectVisit(); start, stop and gas commands go the other way, mostly posted
 * to the worker. Settings are read afresh from the file where they are needed. Checking the tables
 * and listing the ports can run ahead in threads of their own, and the first function that needs
 * the result waits for it. shutdown() ends the links before the logs are finally closed.
 */
#include "core/app/Workbench.h"

#include "core/app/StartupSettings.h"
#include "core/engine/ControlCommands.h"
#include "core/engine/EngineTableLoad.h"
#include "core/gas/GasSettingsForms.h"
#include "core/serial/QtSerialPort.h"
#include "core/files/AtomicFile.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/tables/DescriptionTables.h"
#include "core/tables/ParamTableModel.h"

#include <QDir>
#include <QFileInfo>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <system_error>

using namespace Qt::StringLiterals;

namespace ventrak {

// The parameters are moved into members, so the initialisers and the body have to use m_paths, not
// paths. Members are initialised in the order of their declaration, which means m_paths must be
// declared before m_logs, whose folder it supplies.
Workbench::Workbench(AppPaths paths, PortFactory ports, QObject *parent)
    : QObject(parent), m_paths(std::move(paths)), m_ports(std::move(ports)), m_logs(m_paths.logDir()),
      m_engineDiagnostics(m_state), m_gasImages(m_state)
{
    // The two paths are copied out so that the callbacks below carry their own strings and need
    // not go through m_paths whenever the link calls them.
    const QString iniPath = m_paths.iniPath();
    const QString configDir = m_paths.configDir();
    m_engine = std::make_unique<LinkThread<EngineLink>>(
        u"engine-link"_s, m_state, m_logs, m_controlQueue, [this] { return makePort(Link::Engine); },
        // Read again at every connection, also at an automatic reconnection.
        [this, iniPath] {
            // A new Ini for each call: a port, speed or priority saved between two connections
            // takes effect at the next one.
            const Ini ini(iniPath);
            EngineLinkSettings s;
            s.portName = configuredLinkPorts(ini, m_portList).engine;
            s.speedCode = read(ini, keys::SpeedEBK);
            s.threadPriority = read(ini, keys::Potik);
            return s;
        },
        [configDir](int model, int diag) { return loadEngineTables(configDir, model, diag); });
    m_gas = std::make_unique<LinkThread<GasLink>>(u"TMyThread2"_s, [this] { return makePort(Link::Gas); }, m_state,
                                                  &m_logs);

    // These are automatic connections: a signal emitted in a worker's thread is delivered through
    // the event loop of the receiver's thread, so the models are changed in their own thread. The
    // lambda for portVanished names m_engineDiagnostics as its context for the same reason.
    EngineLink *engine = m_engine->worker();
    connect(engine, &EngineLink::tablesLoaded, &m_engineDiagnostics, &EngineDiagnostics::applyTables);
    connect(engine, &EngineLink::portVanished, &m_engineDiagnostics, [this] { m_engineDiagnostics.setValuesStale(true); });
    GasLink *gas = m_gas->worker();
    // Needs both links to exist already, since it asks each for its worker.
    setLiveViews(true);
    // The memory images stay connected whatever setLiveViews() does: connectVisit() takes the gas
    // errors and the control answers from them, not from the link.
    connect(gas, &GasLink::memoryReceived, &m_gasImages, &GasMemoryImages::applyMemoryAnswer);
    connect(gas, &GasLink::outputReceived, &m_gasImages, &GasMemoryImages::applyOutputAnswer);
    connect(gas, &GasLink::coefficientReceived, &m_gasImages, &GasMemoryImages::applyCoefficientAnswer);

    // Whoever reads a setting (a window, a link's thread) reports here what
    // it could not use as the file has it.
    setSettingsNoteListener(this, [this](const QString &note) { noteSettings(note); });

    // A session that ended by itself needs no "Стоп" before the next "Старт".
    connect(gas, &GasLink::ended, this, [this] { m_gasActive = false; });
    connectVisit();
}

// Connects or disconnects the three connections that feed the live grids and the visit's chart
// samples. m_liveViews keeps their handles and is the on/off state as well: not empty means on.
// Passports, errors and control answers do not depend on it.
void Workbench::setLiveViews(bool on)
{
    // Already in the wanted state. Without this test a second call with true would connect
    // everything again, each batch would be applied twice, and the first handles would be lost.
    if (on == !m_liveViews.isEmpty())
        return;
    if (!on) {
        // Disconnecting by handle removes exactly these connections; others between the same
        // objects, such as tablesLoaded, remain.
        for (const QMetaObject::Connection &c : std::as_const(m_liveViews))
            disconnect(c);
        m_liveViews.clear();
        return;
    }
    EngineLink *engine = m_engine->worker();
    GasLink *gas = m_gas->worker();
    m_liveViews = {
        connect(engine, &EngineLink::diagnosticsDecoded, &m_engineDiagnostics, &EngineDiagnostics::applyBatch),
        connect(engine, &EngineLink::diagnosticsDecoded, this,
                [this](const EngineDiagBatch &b) {
                    // The sample gets the time at which the batch is handled here, in
                    // milliseconds.
                    m_visit.addChartSample({QDateTime::currentMSecsSinceEpoch(), b.points.rpm, b.points.ignitionAngle,
                                            b.points.idleValve});
                }),
        connect(gas, &GasLink::diagnosticReceived, &m_gasDiagnostics, &GasDiagnostics::applyDiagnostic),
    };
}

// The visit listens to what the links already tell the windows; nothing of
// it reaches the line.
void Workbench::connectVisit()
{
    // Both helpers are captured by copy in the slots below, because those run long after this
    // function has returned.
    const auto now = [] { return QDateTime::currentDateTime(); };
    const auto changed = [this] { emit visitChanged(); };
    EngineLink *engine = m_engine->worker();
    // Later batches bring bare values matched to rows by index, so the rows of the loaded tables
    // are kept here. Service values gathered so far belong to the old rows and are dropped with
    // them.
    connect(engine, &EngineLink::tablesLoaded, this, [this](const EngineTables &t) {
        m_currentErrorRows = t.currentErrors;
        m_serviceRows = t.service;
        m_serviceValues.clear();
    });
    connect(engine, &EngineLink::passportChanged, this, [this, changed](const QString &text) {
        m_visit.setEnginePassport(text);
        changed();
    });
    connect(engine, &EngineLink::storedErrorsDecoded, this, [this, now, changed](const StoredErrorsBatch &b) {
        // Neither read nor refused: the batch holds no answer worth recording.
        if (!b.read && !b.refused)
            return;
        ErrorsReading r;
        r.unit = VisitUnit::Engine;
        r.time = now();
        // A batch with both flags set counts as read; a refusal is recorded only when nothing
        // could be read.
        r.refused = b.refused && !b.read;
        // Codes and lines are paired by index. value(i) yields an empty text where there are fewer
        // lines than codes.
        for (qsizetype i = 0; i < b.codes.size(); ++i)
            r.codes.append({b.codes.at(i), b.lines.value(i)});
        m_visit.addErrors(r);
        changed();
    });
    connect(engine, &EngineLink::troubleCodesClearAnswered, this, [this, now, changed](bool positive) {
        // The last argument says "refused", hence the negation.
        m_visit.addClearing(VisitUnit::Engine, now(), !positive);
        changed();
    });
    connect(engine, &EngineLink::currentErrorsDecoded, this, [this, now, changed](const CurrentErrorsBatch &b) {
        ErrorsReading r;
        r.unit = VisitUnit::EngineCurrent;
        r.time = now();
        // Bounded by both lists, since the number of values need not equal the number of rows in
        // the table.
        for (qsizetype i = 0; i < b.values.size() && i < m_currentErrorRows.size(); ++i) {
            // A flag counts as set when its decoded text is exactly this word; if the wording of
            // the values changes, it has to change here too. Such errors have no code, so the
            // first field stays empty and the text comes from column 2 of the table.
            if (b.values.at(i) == u"Так"_s)
                r.codes.append({QString(), m_currentErrorRows.at(i).value(2).trimmed()});
        }
        // addErrors() need not make the list longer. Comparing the count before and after keeps a
        // reading that added nothing from announcing a change.
        const qsizetype before = m_visit.errors().size();
        m_visit.addErrors(r);
        if (m_visit.errors().size() != before)
            changed();
    });
    connect(engine, &EngineLink::gridDecoded, this, [this, now, changed](const EngineGridBatch &b) {
        if (b.kind != EngineGridBatch::Kind::Service)
            return;
        // Only ever grows: a batch shorter than what is held must not cut off values that came
        // earlier.
        while (m_serviceValues.size() < b.values.size())
            m_serviceValues.append(QString());
        for (qsizetype i = 0; i < b.values.size(); ++i) {
            // A null text means that the batch has no value for the row, and the earlier one
            // stays; an empty but non-null text replaces it. Held A, B and a batch of null, C, D
            // give A, C, D.
            if (!b.values.at(i).isNull())
                m_serviceValues[i] = b.values.at(i);
        }
        ServiceReading r;
        r.time = now();
        for (qsizetype i = 0; i < m_serviceRows.size(); ++i) {
            const QStringList &row = m_serviceRows.at(i);
            // Rows with neither name nor title are left out of the reading. The index still counts
            // them, so the remaining rows keep their own values.
            if (row.value(0).trimmed().isEmpty() && row.value(3).trimmed().isEmpty())
                continue;
            r.rows.append({row.value(0).trimmed(), m_serviceValues.value(i), row.value(2).trimmed(),
                           row.value(3).trimmed()});
        }
        const qsizetype before = m_visit.service().size();
        m_visit.addService(r);
        if (m_visit.service().size() != before)
            changed();
    });
    connect(engine, &EngineLink::controlAnswered, this, [this, now, changed](const ControlAnswerBatch &b) {
        // Answers of a type that has no known command are not recorded, as there would be no
        // caption for them.
        const ControlCommand *c = controlCommandByType(b.type);
        if (!c)
            return;
        QString value;
        // A value text takes precedence over the on/off state. When the answer has neither, the
        // entry is made with an empty value. State 1 reads as on, any other number as off.
        if (b.valueText)
            value = *b.valueText;
        else if (b.onOffState)
            value = *b.onOffState == 1 ? u"Увімкнено"_s : u"Вимкнено"_s;
        m_visit.addActuatorValue(c->caption, value, now());
        changed();
    });
    connect(engine, &EngineLink::adaptationClearAnswered, this, [this, now, changed](bool positive) {
        m_visit.addActuatorValue(u"Очищення таблиць адаптації"_s, positive ? u"виконано"_s : u"відхилено"_s,
                                 now());
        changed();
    });
    connect(engine, &EngineLink::calibrationUpdated, this, [this, now, changed](const CalibrationBatch &b) {
        // Batches without an instruction text bring nothing for the visit.
        if (!b.instruction)
            return;
        m_visit.addActuatorValue(u"Калібрування ДПДЗ"_s, *b.instruction, now());
        changed();
    });

    GasLink *gas = m_gas->worker();
    connect(gas, &GasLink::passportReceived, this, [this, changed](const GasPassport &p) {
        m_visit.setGasPassport(p.statusText().trimmed());
        changed();
    });
    connect(&m_gasImages, &GasMemoryImages::errorsAnswered, this, [this, now, changed] {
        ErrorsReading r;
        r.unit = VisitUnit::Gas;
        r.time = now();
        // The signal carries no data, so the bits are read from the images. Bit i goes with
        // caption i; gas errors have no code, so that field stays empty.
        const GasErrorBits &bits = m_gasImages.errors();
        for (int i = 0; i < kGasErrorBits; ++i) {
            if (bits[std::size_t(i)])
                r.codes.append({QString(), QString::fromUtf16(gasErrorCaptions()[std::size_t(i)])});
        }
        // The answer to "Очистити помилки" carries the byte as written.
        if (m_lastGasCommand.command == gascmd::Errors && m_lastGasCommand.write)
            m_visit.addClearing(VisitUnit::Gas, r.time, false);
        // Added after the clearing and with the same time, so the visit shows the clearing first
        // and then the errors that were left.
        m_visit.addErrors(r);
        changed();
    });
    connect(&m_gasImages, &GasMemoryImages::injectorAnswered, this, [this, now, changed](const GasOutputAnswer &a) {
        QString value;
        // A negative state leaves the value empty: the answer is recorded, but without on or off.
        if (a.state >= 0)
            value = a.state != 0 ? u"Увімкнено"_s : u"Вимкнено"_s;
        m_visit.addActuatorValue(u"Керування форсункою №%1"_s.arg(a.channel), value, now());
        changed();
    });
    connect(&m_gasImages, &GasMemoryImages::valveAnswered, this, [this, now, changed](std::optional<bool> on) {
        m_visit.addActuatorValue(u"Керування газовим клапаном"_s,
                                 on ? (*on ? u"Відкрито"_s : u"Закрито"_s) : QString(), now());
        changed();
    });
    connect(&m_gasImages, &GasMemoryImages::coefficientAnswered, this,
            [this, now, changed](const GasCoefficientAnswer &a) {
                QString name;
                // The answer's service number selects the caption. Whatever is not one of the
                // three listed is entered under engine speed, so a further service would need its
                // own case.
                switch (a.service) {
                case 0x61: name = u"Керування коефіцієнтом по тиску"_s; break;
                case 0x71: name = u"Керування коефіцієнтом по температурі"_s; break;
                case 0x81: name = u"Керування коефіцієнтом по абсолютному тиску"_s; break;
                default: name = u"Керування коефіцієнтом по обертам"_s; break;
                }
                // Three decimals with the separator of the default locale: 1.25 becomes 1,250
                // where a comma is used.
                m_visit.addActuatorValue(name, QLocale().toString(a.coefficient, 'f', 3), now());
                changed();
            });
}

namespace {

// Copies a grid from firstRow on as name, value, column 2 and title, all trimmed. A null model
// gives an empty list. Rows without a value are kept; it is takeSnapshot() that decides whether
// there are values enough.
QList<VisitValue> gridValues(const ParamTableModel *model, int firstRow)
{
    QList<VisitValue> out;
    if (!model)
        return out;
    for (int r = firstRow; r < model->rowCount(); ++r) {
        const QString name = model->cell(r, 0).trimmed();
        const QString title = model->cell(r, 3).trimmed();
        // A table whose heading line became a row shows it as a header.
        if ((name.isEmpty() && title.isEmpty()) || name == u"Парам."_s)
            continue;
        out.append({name, model->cell(r, ParamTableModel::kValueColumn).trimmed(), model->cell(r, 2).trimmed(), title});
    }
    return out;
}

} // namespace

// Records the present contents of the live grids in the visit and returns them. An empty snapshot
// comes back, and the visit is left alone, when no row has a value.
VisitSnapshot Workbench::takeSnapshot()
{
    VisitSnapshot s;
    s.time = QDateTime::currentDateTime();
    s.engine = gridValues(m_engineDiagnostics.liveModel(), 0);
    // Without an active gas session the gas part stays empty, whatever the grid still shows.
    if (m_gasActive)
        s.gas = gridValues(m_gasDiagnostics.model(), 0);
    // Grids that show no value yet (no answer came) make no snapshot.
    const auto anyValue = [](const QList<VisitValue> &rows) {
        return std::any_of(rows.begin(), rows.end(), [](const VisitValue &v) { return !v.value.isEmpty(); });
    };
    // One value in either grid is enough; the other grid's rows then go along even if they have no
    // values.
    if (!anyValue(s.engine) && !anyValue(s.gas))
        return {};
    // begin() is also called by startEngine() and startGas(), so it has to cope with a visit that
    // has already begun.
    m_visit.begin(s.time);
    m_visit.addSnapshot(s);
    emit visitChanged();
    return s;
}

// Clears the record alone: the links go on running and the grids keep their contents.
void Workbench::newVisit()
{
    m_visit.clear();
    emit visitChanged();
}

// The listener holds this pointer and can be called from a link's thread, so it is removed before
// anything is taken down. shutdown() may have run already; it then returns at once.
Workbench::~Workbench()
{
    removeSettingsNoteListener(this);
    shutdown();
}

// The factory given to the constructor is asked first and may decline by returning null; a real
// serial port is made then, as it is when there is no factory. The caller owns the result.
std::unique_ptr<SerialPort> Workbench::makePort(Link link) const
{
    if (m_ports) {
        if (auto port = m_ports(link, m_state.ecuType.load()))
            return port;
    }
    return std::make_unique<QtSerialPort>();
}

LinkPorts Workbench::linkPorts() const
{
    return configuredLinkPorts(Ini(m_paths.iniPath()), m_portList);
}

// --- start-up -------------------------------------------------------------------

void Workbench::startUp()
{
    m_paths.ensureFolders();
    // The gas link replaces this with the controller's own origin.
    m_state.gasPressureAxisStart = 155;
    // Every key once, so that a value that cannot be used leaves its note
    // now, not only when something first needs it.
    const Ini ini(m_paths.iniPath());
    for (const IntKey &k : allIntKeys())
        read(ini, k);
    for (const DoubleKey &k : allDoubleKeys())
        read(ini, k);
    for (const BoolKey &k : allBoolKeys())
        read(ini, k);
    settingsChanged();
}

// May be called from a link's thread as well as a window's, hence the mutex. The set finds repeats
// and the list keeps the order of arrival; the log is written under the same lock, so it gets the
// notes in that order, each text once.
void Workbench::noteSettings(const QString &note)
{
    QMutexLocker locker(&m_notesMutex);
    if (m_settingsNoteSet.contains(note))
        return;
    m_settingsNoteSet.insert(note);
    m_settingsNotes.append(note);
    m_logs.addNote(note);
}

QStringList Workbench::settingsNotes() const
{
    QMutexLocker locker(&m_notesMutex);
    return m_settingsNotes;
}

// Works out the notice from the file as it is now. For a file that can be read again the problem
// is empty, which takes an earlier notice away; the signal goes out only when the text differs
// from the last one.
void Workbench::checkSettingsFile()
{
    const Ini::Check c = Ini(m_paths.iniPath()).check();
    QString problem;
    if (c.state == Ini::State::Unparsable || c.state == Ini::State::Unreadable) {
        problem = u"Файл налаштувань %1 не розпізнано (%2). Його не змінено: те, що вдалося прочитати, діє, "
                  u"решта налаштувань типові. «Зберегти» у вікні «Налагодження» відкладе цей файл поруч "
                  u"(з датою і часом у назві) і запише новий."_s.arg(QDir::toNativeSeparators(m_paths.iniPath()),
                                                                      c.reason);
        noteSettings(u"Ventrak.ini не розпізнано (%1); файл не змінюється"_s.arg(c.reason));
    }
    if (problem == m_settingsFileProblem)
        return;
    m_settingsFileProblem = problem;
    emit settingsFileNoticeChanged();
}

QString Workbench::settingsFileNotice() const
{
    if (m_settingsResetNotice.isEmpty())
        return m_settingsFileProblem;
    if (m_settingsFileProblem.isEmpty())
        return m_settingsResetNotice;
    return m_settingsResetNotice + u"\n"_s + m_settingsFileProblem;
}

// Puts the settings file aside instead of deleting it and returns its new path. The result is
// empty both when there was nothing to reset and when the move failed; only in the second case has
// moveFileAside() been called with error.
QString Workbench::resetSettings(QString *error)
{
    const QString path = m_paths.iniPath();
    // exists() follows a symbolic link and says no for one whose target is gone. The second test
    // catches such a link, so it is put aside as well.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return {};
    const QString aside = moveFileAside(path, error);
    if (aside.isEmpty())
        return {};
    m_settingsResetNotice = u"Налаштування скинуто до типових; попередній файл налаштувань збережено як %1."_s.arg(
        QDir::toNativeSeparators(aside));
    emit settingsFileNoticeChanged();
    return aside;
}

// The future of std::async waits for its thread when it is destroyed, so dropping this object
// blocks until the check has finished.
struct Workbench::TablesAhead {
    std::future<QHash<QString, QList<TableFault>>> faults;
};

// Checks all shipped tables in a thread of its own, keyed by file name, so that checkTables()
// finds its results whichever model is chosen by then. The thread works on a copy of the folder's
// path and touches no member.
void Workbench::checkTablesAhead()
{
    if (m_tablesAhead)
        return;
    try {
        auto ahead = std::make_unique<TablesAhead>();
        ahead->faults = std::async(std::launch::async, [dir = m_paths.configDir()] {
            QHash<QString, QList<TableFault>> faults;
            for (const TableFileSpec &spec : shippedTableSpecs())
                faults.insert(spec.file, checkTableFile(dir, spec));
            return faults;
        });
        // Set only after the thread has started. If starting it throws, the pointer stays null and
        // checkTables() reads the files itself.
        m_tablesAhead = std::move(ahead);
    } catch (const std::system_error &) {
        // No thread to spare: start-up reads the tables itself.
    }
}

// Gathers the tables that the present model and diagnostics types use, each name once regardless
// of case, and collects their faults. A name without a shipped specification is passed over. The
// signal is emitted only when the faults differ from those of the last check.
void Workbench::checkTables()
{
    QStringList names;
    const auto add = [&names](const QString &name) {
        if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
            names.append(name);
    };
    const int diagType = m_state.diagType.load();
    add(diagType == 1 ? u"Table103.cfg"_s : u"Table103S.cfg"_s);
    const EngineTableFiles files = engineTableFiles(m_state.ecuType.load(), diagType);
    for (const QString &name : {files.live, files.adc, files.service, files.flags, files.currentErrors, files.catalogue})
        add(name);
    add(gasTableFile(m_state.gasDiagType.load() != 0));

    QHash<QString, QList<TableFault>> checkedAhead;
    // get() waits if the thread is still busy. The results serve a single call: later calls read
    // the files again and so see changes made in between.
    if (m_tablesAhead) {
        checkedAhead = m_tablesAhead->faults.get();
        m_tablesAhead.reset();
    }
    QList<TableFault> faults;
    for (const QString &name : std::as_const(names)) {
        if (const auto spec = shippedTableSpec(name)) {
            const auto ahead = checkedAhead.constFind(spec->file);
            faults += ahead != checkedAhead.cend() ? *ahead : checkTableFile(m_paths.configDir(), *spec);
        }
    }
    // Faults are compared by their formatted text and in order, so two lists are equal when a
    // reader would see the same lines.
    const auto same = [](const QList<TableFault> &a, const QList<TableFault> &b) {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (formatFault(a.at(i)) != formatFault(b.at(i)))
                return false;
        }
        return true;
    };
    if (same(faults, m_tableFaults))
        return;
    m_tableFaults = faults;
    emit tableFaultsChanged();
}

struct Workbench::PortsAhead {
    std::future<QList<PortDescription>> list;
};

// Starts listing the ports in a separate thread, once, and not at all when m_portList is already
// set. An empty source stands for presentPorts.
void Workbench::listPortsAhead(PortListSource list)
{
    if (m_portList || m_portsAhead)
        return;
    if (!list)
        list = presentPorts;
    try {
        auto ahead = std::make_unique<PortsAhead>();
        ahead->list = std::async(std::launch::async, [this, list = std::move(list)] {
#ifdef __linux__
            // Nothing the window shows at start needs the list: where the
            // cores are busy, the window's thread goes first. (Linux keeps a
            // nice value per thread: this one is the listing's own.)
            setpriority(PRIO_PROCESS, 0, 10);
#endif
            QList<PortDescription> ports = list();
            // The Workbench outlives this thread: its destructor waits for
            // the future, and a call queued for a QObject gone is dropped.
            QMetaObject::invokeMethod(this, [this] { takePortsListedAhead(); }, Qt::QueuedConnection);
            return ports;
        });
        // The listing may finish before this line, but its call of takePortsListedAhead() is
        // queued for the event loop and so cannot run until this function has returned and the
        // pointer is set.
        m_portsAhead = std::move(ahead);
    } catch (const std::system_error &) {
        // No thread to spare: start-up lists the ports itself.
    }
}

void Workbench::settingsChanged()
{
    checkSettingsFile();
    const Ini ini(m_paths.iniPath());
    applyLinkSettings(ini, m_state);
    // The status texts name the port even before the first "Старт". While
    // the ports are being listed ahead, a port the settings leave open waits
    // for that list: nothing shown at start names it.
    m_portNamesFromAhead = false;
    if (!m_portList && m_portsAhead) {
        // The source passed here lists nothing; being called is itself the message that the
        // settings leave a port open. The names made from its empty list are then thrown away, and
        // takePortsListedAhead() sets the proper ones.
        bool listNeeded = false;
        const LinkPorts ports = configuredLinkPorts(ini, [&listNeeded] {
            listNeeded = true;
            return QList<PortDescription>{};
        });
        if (listNeeded)
            m_portNamesFromAhead = true;
        else
            setPortNames(ports);
        return;
    }
    setPortNames(configuredLinkPorts(ini, m_portList));
}

// Const because gasPortName(), itself const, may have to complete the names first. The engine link
// may be gone already; the gas name is kept all the same.
void Workbench::setPortNames(const LinkPorts &ports) const
{
    m_gasPortName = ports.gas;
    if (EngineLink *l = engineLink())
        l->setPortName(ports.engine);
}

// Completes port names that settingsChanged() postponed. Functions that need a name call it first,
// and so does the listing thread through the event loop; whichever comes first does the work, and
// later calls find m_portsAhead empty.
void Workbench::takePortsListedAhead() const
{
    if (!m_portsAhead)
        return;
    if (!m_portNamesFromAhead) {
        // No name needs the list: nothing waits for it, and it goes once made.
        if (m_portsAhead->list.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            m_portsAhead.reset();
        return;
    }
    // Waits here if the ports are still being listed. The settings are then read again and given
    // the finished list, so the ports are not listed twice.
    const QList<PortDescription> listed = m_portsAhead->list.get();
    m_portsAhead.reset();
    m_portNamesFromAhead = false;
    setPortNames(configuredLinkPorts(Ini(m_paths.iniPath()), [&listed] { return listed; }));
}

// Can block for as long as the listing takes, when the gas port's name depends on it.
QString Workbench::gasPortName() const
{
    takePortsListedAhead();
    return m_gasPortName;
}

// Loads the live grid's table for the diagnostics type in force. liveTableLoaded is set whatever
// the outcome; the return value tells whether the table was complete.
bool Workbench::loadLiveTable()
{
    const QString name = m_state.diagType == 1 ? u"Table103.cfg"_s : u"Table103S.cfg"_s;
    const bool complete = m_engineDiagnostics.loadLiveTable(m_paths.configFile(name));
    m_state.liveTableLoaded = true;
    return complete;
}

// --- engine link ------------------------------------------------------------------

void Workbench::startEngine()
{
    // The link names its port from the settings as it starts; the list made
    // ahead must not rename it afterwards.
    takePortsListedAhead();
    m_visit.begin(QDateTime::currentDateTime());
    // Posted, so start() runs in the link's thread. After closePorts() or stopEnginePoll() there
    // is no engine link and the request is dropped.
    if (m_engine)
        m_engine->post([](EngineLink &l) { l.start(); });
}

void Workbench::stopEngine()
{
    // The request's status text names the port.
    takePortsListedAhead();
    // Called directly rather than posted like start(), so requestStop() runs in the caller's
    // thread.
    if (EngineLink *l = engineLink())
        l->requestStop();
}

void Workbench::pokeEngine()
{
    if (EngineLink *l = engineLink())
        l->poke();
}

void Workbench::setEngineTimings(const EngineLinkTimings &timings)
{
    if (m_engine)
        m_engine->post([timings](EngineLink &l) { l.setTimings(timings); });
}

// --- gas link -----------------------------------------------------------------------

QString Workbench::startGas()
{
    // An empty result means that there is no failure to report, also when the link is gone.
    if (!m_gas)
        return {};
    takePortsListedAhead();
    m_gasActive = true;
    m_visit.begin(QDateTime::currentDateTime());
    m_gasDiagnostics.resetCharts();

    // The diagnostics table of the chosen kind.
    const bool extended = m_state.gasDiagType.load() != 0;
    const QString table = m_paths.configFile(gasTableFile(extended));
    // Comes before the port is touched: without its table the session is not started, and the
    // reason goes out both by signal and as the result.
    if (!m_gasDiagnostics.loadTable(table, extended)) {
        const QString reason = u"Помилка вводу/виводу: не вдалося прочитати файл "_s + table;
        emit gasStartFailed(reason);
        return reason;
    }

    // Port and speed from the settings; reopening at 9600, the speed
    // request, the passport and polling run in the link's thread.
    const Ini ini(m_paths.iniPath());
    // The settings are read here and travel to the worker as copies, so its thread does not need
    // this Ini.
    GasStartConfig config;
    config.portName = configuredLinkPorts(ini, m_portList).gas;
    // Keeps the low byte of the setting: 260 would become 4.
    config.speedCode = read(ini, keys::SpeedGas) & 0xFF;
    m_gasPortName = config.portName;
    // Replaces the command remembered from an earlier session. If a written Errors command were
    // left there, connectVisit() would take the next errors answer for a clearing.
    m_lastGasCommand.command = gascmd::Passport;
    m_gasDiagnostics.setLastCommand(gascmd::Passport);
    const int priority = read(ini, keys::Potik2);
    m_gas->post([config, priority](GasLink &l) { l.start(config, priority); });
    m_gasDiagnostics.loadChartSelections(ini);
    return {};
}

void Workbench::stopGas()
{
    // Cleared before the link is tested, so that takeSnapshot() leaves out the gas grid from this
    // moment, not only when the worker has stopped.
    m_gasActive = false;
    if (!m_gas)
        return;
    // Called straight away, while the stop() posted next has to wait its turn in the worker's
    // thread.
    m_gas->worker()->markStopping();
    // The worker closes the port and the gas log.
    m_gas->post([](GasLink &l) { l.stop(); });
}

void Workbench::queueGasCommand(const GasCommand &command)
{
    // Remembered before it is posted, so that the answer finds it in place: the visit tells a
    // clearing from a plain reading of errors by this command.
    m_lastGasCommand = command;
    m_gasDiagnostics.setLastCommand(command.command);
    if (m_gas)
        m_gas->post([command](GasLink &l) { l.queueCommand(command); });
}

// --- shutdown ------------------------------------------------------------------------

void Workbench::closePorts()
{
    // Destroys the engine link, after which the engine functions do nothing. The gas link is
    // merely told to stop and exists until shutdown().
    m_engine.reset();
    stopGas();
}

void Workbench::releaseDiagnosticLogs()
{
    m_logs.closeEngineLog();
    m_logs.closeGasLog();
}

void Workbench::stopEnginePoll()
{
    m_engine.reset();
    m_logs.setEngineTechLog(false);
}

void Workbench::stopGasPoll()
{
    stopGas();
}

// Runs once; the flag lets an explicit call and the destructor follow each other. The gas link is
// destroyed after its stop has been posted, and closeAll() comes last, when neither link exists
// any more to write to a log.
void Workbench::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    closePorts();
    releaseDiagnosticLogs();
    stopEnginePoll();
    stopGasPoll();
    m_gas.reset();
    m_logs.closeAll();
}

} // namespace ventrak
