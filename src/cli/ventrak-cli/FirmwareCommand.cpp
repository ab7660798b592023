/*
 * Lists, compares, exports, imports and edits calibrations in a firmware file. Type and mode
 * select the window of the file to work on, and the catalogue in CONFIG tells where each
 * calibration lies and what kind it is. Changes are made to a copy of the window in memory and
 * saved at the same offset only once they have succeeded, so a refused edit leaves the file as it
 * was. Status 2 means wrong usage, 1 a failure or, for diff, a difference.
 */
#include "Commands.h"

#include "core/files/AtomicFile.h"
#include "core/files/RegularFile.h"
#include "core/firmware/CalibrationText.h"
#include "core/firmware/FirmwareCatalogueFiles.h"
#include "core/firmware/FirmwareImage.h"
#include "core/firmware/FirmwareValues.h"
#include "core/text/TextCodec.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace ventrak::cli {

namespace {

// The defaults apply when an option is not given. The positionals keep their order, because each
// verb reads them by index: the firmware file first, then a second file or a calibration name.
struct FwOptions {
    FirmwareType type = FirmwareType::Mikas113;
    int mode = 1;
    int group = 0;
    std::optional<QString> set; // fw table --set TSV
    QStringList positional;
};

// --type 10.3|11, --mode 1|2, --group N; the rest stays positional.
bool parseFwOptions(QStringList args, FwOptions &o, Io &io)
{
    // Works on its own copy of the arguments, so options may stand before, between or after the
    // positionals. "fw.bin --mode 2 NAME" gives mode 2 and the positionals fw.bin and NAME.
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == u"--set"_s) {
            if (args.isEmpty()) {
                io.err << "fw: --set needs a file (- for standard input)\n";
                return false;
            }
            o.set = args.takeFirst();
        } else if (a == u"--type"_s || a == u"--mode"_s || a == u"--group"_s) {
            if (args.isEmpty()) {
                io.err << "fw: " << a << " needs a value\n";
                return false;
            }
            const QString v = args.takeFirst();
            bool ok = false;
            if (a == u"--type"_s) {
                // 10.3 has its own type; 11, 11.3 and 11.4 all select the same one.
                if (v == u"10.3"_s)
                    o.type = FirmwareType::Mikas103;
                else if (v == u"11"_s || v == u"11.3"_s || v == u"11.4"_s)
                    o.type = FirmwareType::Mikas113;
                else {
                    io.err << "fw: --type is 10.3 or 11, not " << v << '\n';
                    return false;
                }
            } else if (a == u"--mode"_s) {
                o.mode = v.toInt(&ok);
                if (!ok || (o.mode != 1 && o.mode != 2)) {
                    io.err << "fw: --mode is 1 or 2, not " << v << '\n';
                    return false;
                }
            } else {
                // toInt() returns 0 for text that is no number, and 0 is a valid group, so only ok
                // tells "abc" from "0". The upper limit kGroupCount is itself allowed.
                o.group = v.toInt(&ok);
                if (!ok || o.group < 0 || o.group > kGroupCount) {
                    io.err << "fw: --group is 0.." << kGroupCount << ", not " << v << '\n';
                    return false;
                }
            }
        } else if (a.startsWith(u"--"_s)) {
            io.err << "fw: unknown option " << a << '\n';
            return false;
        } else {
            // An argument with a single dash lands here too, so "set FILE NAME -5" passes -5 on as
            // the value.
            o.positional.append(a);
        }
    }
    return true;
}

// Callers work on these bytes, not on the whole file. An empty result means that the reason has
// already been printed, so they just return 1.
std::optional<QByteArray> openWindow(const QString &path, const FwOptions &o, Io &io)
{
    QString error;
    const auto window = readFirmwareWindow(path, *firmwareWindowOffset(o.type, o.mode), &error);
    if (!window)
        io.err << kFirmwareLoadError << ' ' << error << '\n';
    return window;
}

// Errors are printed even when the catalogue itself was read. Only catalogueRead decides whether
// the command goes on, so trouble reported alongside a readable catalogue does not stop it.
bool loadCatalogue(const QString &configDir, FirmwareCatalogueFiles &files, Io &io)
{
    files = loadFirmwareCatalogue(configDir);
    for (const QString &e : files.errors)
        io.err << e << '\n';
    return files.catalogueRead;
}

// The calibration NAME of the catalogue, when the program can edit it.
std::optional<CatalogueEntry> findCalibration(const QString &configDir, const QString &name,
                                              FirmwareCatalogueFiles &files, Io &io)
{
    // The loaded catalogue stays in the caller's files, which is needed afterwards for the
    // isolines.
    if (!loadCatalogue(configDir, files, io))
        return std::nullopt;
    const auto entry = files.find(name);
    if (!entry) {
        io.err << "Калібрування «" << name << "» немає в каталозі.\n";
        return std::nullopt;
    }
    // A calibration can be in the catalogue and still not be editable; refusing it here covers
    // export, import, table, get and set in one place.
    if (!entry->supported) {
        io.err << "В даній версії програми ще не реалізовано\n";
        return std::nullopt;
    }
    return entry;
}

// Counts points whose raw values differ, not their displayed text. A 3D table has isolines times
// points values, so 16 isolines of 16 points make 256; a 2D table has just its points. Both
// windows are read with the same address and count, so equal indexes mean the same point.
QString tableDifference(const QByteArray &a, const QByteArray &b, const CatalogueEntry &e, int isolines)
{
    const int n = e.kind == CalibrationKind::Table3D ? isolines * e.points : e.points;
    int differing = 0;
    const QList<qint16> ra = readTableRaw(a, e.address, n);
    const QList<qint16> rb = readTableRaw(b, e.address, n);
    for (int i = 0; i < n; ++i)
        differing += ra[i] != rb[i] ? 1 : 0;
    return u" (точок, що відрізняються: %1 з %2)"_s.arg(differing).arg(n);
}

int usage(Io &io)
{
    io.err << "usage: ventrak-cli fw list|diff|export|import|table|get|set ... (ventrak-cli fw --help)\n";
    return 2;
}

} // namespace

int runFirmware(const QStringList &argsIn, Io &io)
{
    // The copy is needed because configDirFromArgs() takes --data-dir out of the list. That has to
    // happen before the verb is taken, so the option may stand first, and before parseFwOptions(),
    // which would refuse it as unknown.
    QStringList args = argsIn;
    const QString configDir = configDirFromArgs(args);
    if (args.isEmpty())
        return usage(io);
    const QString verb = args.takeFirst();
    FwOptions o;
    if (!parseFwOptions(args, o, io))
        return 2;
    const QStringList &p = o.positional;
    FirmwareCatalogueFiles files;

    if (verb == u"list"_s) {
        if (p.size() != 1)
            return usage(io);
        const auto image = openWindow(p[0], o, io);
        // The catalogue is loaded only when the firmware file could be read.
        if (!image || !loadCatalogue(configDir, files, io))
            return 1;
        for (const CatalogueEntry &e : files.entriesOfGroup(o.group))
            io.out << e.name << '\t' << calibrationValueText(*image, e) << '\n';
        return 0;
    }
    if (verb == u"diff"_s) {
        if (p.size() != 2)
            return usage(io);
        const auto a = openWindow(p[0], o, io);
        // Both files are opened before either result is tested, so if neither can be read, both
        // are reported.
        const auto b = openWindow(p[1], o, io);
        if (!a || !b || !loadCatalogue(configDir, files, io))
            return 1;
        int count = 0;
        for (const CatalogueEntry &e : files.entriesOfGroup(o.group)) {
            if (calibrationsEqual(*a, *b, e))
                continue;
            ++count;
            QString extra;
            // Only tables get the count of differing points; other kinds are described by their
            // two value texts alone.
            if (e.kind == CalibrationKind::Table2D || e.kind == CalibrationKind::Table3D)
                extra = tableDifference(*a, *b, e, isolineCountForCompare(e.isolineList));
            io.out << e.name << '\t' << calibrationValueText(*a, e) << '\t' << calibrationValueText(*b, e) << extra
                   << '\n';
        }
        // Follows the habit of diff: 0 when nothing in the chosen group differs, 1 when something
        // does.
        return count == 0 ? 0 : 1;
    }
    if (verb == u"export"_s || verb == u"import"_s) {
        if (p.size() != 3)
            return usage(io);
        const auto image = openWindow(p[0], o, io);
        // Without an image the entry stays empty too, so the single test of entry below covers
        // both, and *image may be used after it.
        const auto entry = image ? findCalibration(configDir, p[1], files, io) : std::nullopt;
        if (!entry)
            return 1;
        const int isolines = files.isolineCount(*entry);
        QString error;
        if (verb == u"export"_s) {
            const auto bytes = exportCalibration(*image, *entry, isolines, &error);
            // The firmware file is the input: the calibration never lands on it.
            if (!bytes || !writeFileAtomically(p[2], *bytes, {p[0]}, &error)) {
                io.err << kFirmwareSaveError << ' ' << error << '\n';
                return 1;
            }
            io.out << "Ok!\n";
            return 0;
        }
        // No calibration is larger than the window it lies in.
        const auto calibration = readRegularFile(p[2], kFirmwareWindowSize, &error);
        if (!calibration) {
            io.err << error << '\n';
            return 1;
        }
        // The import changes this copy. The file is not touched until the whole calibration has
        // been accepted.
        QByteArray window = *image;
        if (!importCalibration(window, *entry, isolines, *calibration, &error)) {
            io.err << error << '\n';
            return 1;
        }
        if (!saveFirmwareWindow(p[0], *firmwareWindowOffset(o.type, o.mode), window, &error)) {
            io.err << kFirmwareSaveError << ' ' << error << '\n';
            return 1;
        }
        io.out << "Збережено!\n";
        return 0;
    }
    if (verb == u"table"_s || verb == u"get"_s || verb == u"set"_s) {
        // Set takes a value after the calibration name; table and get take none. The --set option
        // belongs to table alone, so "get FILE NAME --set x" is wrong usage.
        const qsizetype wanted = verb == u"set"_s ? 3 : 2;
        if (p.size() != wanted || (o.set && verb != u"table"_s))
            return usage(io);
        const auto image = openWindow(p[0], o, io);
        const auto entry = image ? findCalibration(configDir, p[1], files, io) : std::nullopt;
        if (!entry)
            return 1;
        // Stays null when the calibration is not a 3D table, when its index is outside the list,
        // or when that list holds nothing. Otherwise it points into files, which therefore has to
        // live until the end of the command.
        const IsolineList *list = nullptr;
        if (entry->kind == CalibrationKind::Table3D && entry->isolineList >= 0
            && entry->isolineList < files.isolines.size() && files.isolines[entry->isolineList])
            list = &*files.isolines[entry->isolineList];
        QString error;
        if (verb == u"table"_s && !o.set) {
            const auto text = calibrationTableText(*image, *entry, list, &error);
            if (!text) {
                io.err << error << '\n';
                return 1;
            }
            io.out << *text;
            return 0;
        }
        if (verb == u"get"_s) {
            const auto text = calibrationScalarText(*image, *entry, &error);
            if (!text) {
                io.err << error << '\n';
                return 1;
            }
            io.out << *text << '\n';
            return 0;
        }
        QByteArray window = *image;
        if (verb == u"set"_s) {
            if (!setCalibrationScalarText(window, *entry, p[2], &error)) {
                io.err << error << '\n';
                return 1;
            }
        } else {
            // A table of 16 × 16 points is a few kilobytes of text.
            constexpr qint64 kTableTextLimit = 4 * 1024 * 1024;
            std::optional<QByteArray> bytes;
            if (*o.set == u"-"_s) {
                QFile in;
                // Reads one byte more than the limit, 4194305 instead of 4194304. An input of
                // exactly the limit is thus accepted, and a longer one is noticed without being
                // read to its end.
                if (in.open(stdin, QIODevice::ReadOnly))
                    bytes = in.read(kTableTextLimit + 1);
                if (bytes && bytes->size() > kTableTextLimit) {
                    io.err << "Текст таблиці завеликий.\n";
                    return 1;
                }
            } else {
                bytes = readRegularFile(*o.set, kTableTextLimit, &error);
            }
            if (!bytes) {
                io.err << error << '\n';
                return 1;
            }
            if (!setCalibrationTableText(window, *entry, list, decodeText(*bytes), &error)) {
                io.err << error << '\n';
                return 1;
            }
        }
        // Setting a value that is already there leaves the bytes equal. The file is then not
        // written at all, and the command still counts as a success.
        if (window == *image) {
            io.out << "Без змін.\n";
            return 0;
        }
        if (!saveFirmwareWindow(p[0], *firmwareWindowOffset(o.type, o.mode), window, &error)) {
            io.err << kFirmwareSaveError << ' ' << error << '\n';
            return 1;
        }
        io.out << "Збережено!\n";
        return 0;
    }
    // Reached only with an unknown verb, since each branch above returns.
    return usage(io);
}

} // namespace ventrak::cli
