/*
 * Checks the texts a user sees about serial ports: why one did not open, how one is labelled, and
 * which are offered for choice. The first three groups are parameterized tables fed with made-up
 * descriptions and failures, so they need no hardware. The last two tests go through QtSerialPort
 * itself and compare its error string with what the message functions give for the same failure,
 * which ties the wording to the errors the system really reports.
 */
#include "core/serial/PortMessages.h"
#include "core/serial/QtSerialPort.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace ventrak;

namespace {

// Field order is path, product, maker, serial number. The label puts the maker before the product,
// so swapping the two here would change the expected texts.
const PortDescription kFtdi{u"/dev/ttyUSB0"_s, u"FT232R USB UART"_s, u"FTDI"_s, u"A50285BI"_s};
// Has no serial number, so its label must end after the product with no number sign.
const PortDescription kCh340{u"/dev/ttyUSB1"_s, u"USB Serial"_s, u"QinHeng Electronics"_s, {}};

// Expectations are fragments rather than whole messages. The forbidden ones matter as much as the
// required ones, because a busy port and a denied one can arrive with the same error code.
struct MessageCase {
    const char *name;
    PortOpenFailure failure;
    QStringList mustContain;
    QStringList mustNotContain;
};

// gtest finds this by argument lookup and shows the case name in place of a raw dump of the
// struct's bytes. It has to stay in the namespace of the type.
void PrintTo(const MessageCase &c, std::ostream *os) { *os << c.name; }

class PortOpenMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(PortOpenMessage, SaysWhatIsWrongAndWhatFixesIt)
{
    // Both lists are checked in full with non-fatal expectations, so one run shows every fragment
    // that is wrong.
    const MessageCase &c = GetParam();
    const QString text = portOpenMessage(c.failure);
    for (const QString &s : c.mustContain)
        EXPECT_TRUE(text.contains(s)) << "missing «" << s.toStdString() << "» in: " << text.toStdString();
    for (const QString &s : c.mustNotContain)
        EXPECT_FALSE(text.contains(s)) << "unexpected «" << s.toStdString() << "» in: " << text.toStdString();
}

// Expected for a device of group dialout and also when the group is unknown, which makes dialout
// the fallback in the advice.
const QString kFix = u"sudo usermod -aG dialout $USER"_s;

// A failure holds the error code, the system's text, the path, the device's group, whether this
// user may open it, and the ports present. PermissionError alone decides nothing: "Permission
// denied" with no examination means missing rights, "Device or resource busy" with the user
// allowed means another holder, and the locking text means a holder even when nothing was
// examined.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortOpenMessage,
    ::testing::Values(
        // Qt's text for EACCES; the device could not be examined.
        MessageCase{"denied, group unknown",
                    {QSerialPort::PermissionError, u"Permission denied"_s, u"/dev/ttyUSB0"_s, {}, {}, {}},
                    {u"Немає дозволу відкрити порт /dev/ttyUSB0"_s, kFix, u"увійдіть знову"_s},
                    {u"зайнятий"_s}},
        MessageCase{"denied, device examined",
                    {QSerialPort::PermissionError, u"Permission denied"_s, u"/dev/ttyACM0"_s, u"dialout"_s, false, {}},
                    {u"/dev/ttyACM0"_s, u"група dialout"_s, kFix},
                    {u"зайнятий"_s}},
        // Another distribution's group is named as the device has it.
        MessageCase{"denied, other group",
                    {QSerialPort::PermissionError, u"Permission denied"_s, u"/dev/ttyUSB0"_s, u"uucp"_s, false, {}},
                    {u"група uucp"_s, u"sudo usermod -aG uucp $USER"_s},
                    {u"dialout"_s}},
        // The same error code from a device this user may open: another
        // program holds it (exclusive open or its lock file).
        MessageCase{"held, exclusive",
                    {QSerialPort::PermissionError, u"Device or resource busy"_s, u"/dev/ttyUSB0"_s, u"dialout"_s, true,
                     {}},
                    {u"Порт /dev/ttyUSB0 зайнятий іншою програмою"_s, u"Device or resource busy"_s},
                    {u"usermod"_s, u"дозволу"_s}},
        MessageCase{"held, lock file",
                    {QSerialPort::PermissionError, u"Permission error while locking the device"_s,
                     u"/dev/ttyUSB0"_s, {}, {}, {}},
                    {u"зайнятий іншою програмою"_s},
                    {u"usermod"_s}},
        MessageCase{"open in this program",
                    {QSerialPort::OpenError, u"Device is already open"_s, u"/dev/ttyUSB0"_s, {}, {}, {}},
                    {u"зайнятий"_s},
                    {u"usermod"_s}},
        MessageCase{"missing, others present",
                    {QSerialPort::DeviceNotFoundError, u"No such file or directory"_s, u"/dev/ttyUSB3"_s, {}, {},
                     {kFtdi, kCh340}},
                    {u"Порт /dev/ttyUSB3 не знайдено"_s, u"/dev/ttyUSB0 — FTDI, FT232R USB UART, № A50285BI"_s,
                     u"/dev/ttyUSB1 — QinHeng Electronics, USB Serial"_s},
                    {u"жодного"_s}},
        // A link typed by hand is named as typed.
        MessageCase{"missing by-id link, none present",
                    {QSerialPort::DeviceNotFoundError, u"No such file or directory"_s,
                     u"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"_s, {}, {}, {}},
                    {u"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 не знайдено"_s,
                     u"жодного послідовного порту"_s, u"під`єднайте адаптер"_s},
                    {u"Наявні"_s}}));

// The expected label is compared whole, since separators and the order of parts are what is
// tested.
struct LabelCase {
    PortDescription port;
    QString label;
};

class PortLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(PortLabel, NamesThePathAndTheAdapterOnce)
{
    EXPECT_EQ(portLabel(GetParam().port), GetParam().label);
}

// A label is the path, a dash, then maker, product and number joined by commas. Parts are trimmed
// and blank ones dropped together with their comma: the number " 55 " alone gives "№ 55", and a
// product of two spaces leaves just the maker. With nothing left the dash goes too, as for
// /dev/ttyS0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortLabel,
    ::testing::Values(
        LabelCase{kFtdi, u"/dev/ttyUSB0 — FTDI, FT232R USB UART, № A50285BI"_s},
        // The maker inside the product name is not said twice.
        LabelCase{{u"/dev/ttyUSB0"_s, u"CP2102 USB to UART Bridge Controller"_s, u"CP2102"_s, u"0001"_s},
                  u"/dev/ttyUSB0 — CP2102 USB to UART Bridge Controller, № 0001"_s},
        LabelCase{{u"/dev/ttyS0"_s, {}, {}, {}}, u"/dev/ttyS0"_s},
        LabelCase{{u"/dev/ttyACM0"_s, {}, {}, u" 55 "_s}, u"/dev/ttyACM0 — № 55"_s},
        LabelCase{{u"/dev/ttyUSB2"_s, u"  "_s, u"Prolific"_s, {}}, u"/dev/ttyUSB2 — Prolific"_s}));

// The present list may be unsorted or hold duplicates; the expected paths give the exact order
// offered.
struct ChoiceCase {
    const char *name;
    QList<PortDescription> present;
    QString stored;
    QStringList paths;
};

void PrintTo(const ChoiceCase &c, std::ostream *os) { *os << c.name; }

class PortChoices : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PortChoices, PresentPortsByPathAndTheStoredNameAsTyped)
{
    const ChoiceCase &c = GetParam();
    // Only paths are compared, so these cases say nothing about the description attached to a
    // stored name that is not present.
    QStringList paths;
    for (const PortDescription &p : portChoices(c.present, c.stored))
        paths.append(p.path);
    EXPECT_EQ(paths, c.paths);
}

// A link name for the same adapter as kFtdi. The two are not matched up, so both appear in the
// choices.
const QString kById = u"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"_s;

// A stored name that equals a present path adds no entry. One that equals none goes to the front:
// "ttyUSB0" comes before "/dev/ttyUSB0", although a text sort would put it after. It is also kept
// when no port is present, so the setting is not lost while the adapter is out. The same port
// listed twice is offered once.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortChoices,
    ::testing::Values(ChoiceCase{"stored present", {kCh340, kFtdi}, u"/dev/ttyUSB0"_s,
                                 {u"/dev/ttyUSB0"_s, u"/dev/ttyUSB1"_s}},
                      ChoiceCase{"by-id link kept", {kFtdi}, kById, {kById, u"/dev/ttyUSB0"_s}},
                      // A short name is not rewritten into the path it stands for.
                      ChoiceCase{"short name kept", {kFtdi}, u"ttyUSB0"_s, {u"ttyUSB0"_s, u"/dev/ttyUSB0"_s}},
                      ChoiceCase{"adapter out", {}, u"/dev/ttyUSB0"_s, {u"/dev/ttyUSB0"_s}},
                      ChoiceCase{"nothing stored", {kFtdi, kFtdi}, {}, {u"/dev/ttyUSB0"_s}}));

// The real backend on a path that does not exist: the message the link
// shows names the path and lists what the system has.
TEST(PortMessages, MissingDeviceThroughTheRealBackendListsThePresentPorts)
{
    const QString path = u"/dev/ventrak-no-such-port"_s;
    QtSerialPort port(path);
    EXPECT_FALSE(port.open());
    EXPECT_EQ(port.lastError(), SerialPort::Error::NotFound);
    // The list is read again after the failed open, so the comparison below relies on no port
    // coming or going between the two moments.
    const QList<PortDescription> present = presentPorts();
    // The system text is left empty here, so equality holds only while the message for a missing
    // port carries none of it.
    EXPECT_EQ(port.errorString(),
              portOpenMessage({QSerialPort::DeviceNotFoundError, {}, path, {}, {}, present}));
    EXPECT_TRUE(port.errorString().startsWith(u"Порт /dev/ventrak-no-such-port не знайдено"_s));
}

// A device this user may not open: the backend's own refusal becomes the
// message that names the group and the command.
TEST(PortMessages, DeniedDeviceThroughTheRealBackendNamesTheGroupAndTheCommand)
{
    // The missing permission bits are the sole obstacle in this test, and the superuser bypasses
    // them.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root opens any device; the refusal cannot be shown";
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ttyDenied"_s);
    // A plain file stands in for a device, because the refusal comes from its permission bits
    // before it matters what kind of file it is.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Clearing every bit shuts out the owner as well, and the owner is who runs the test.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions{}));

    const PortOpenFailure examined = examinePortFailure(QSerialPort::PermissionError, u"Permission denied"_s, path);
    // Fatal, because the next line reads the optional and an empty one must not be dereferenced.
    ASSERT_TRUE(examined.userMayOpen.has_value());
    EXPECT_FALSE(*examined.userMayOpen);
    // The group comes from the file itself and goes into the expected command below, so the test
    // does not depend on which group the runner has.
    EXPECT_FALSE(examined.deviceGroup.isEmpty());

    QtSerialPort port(path);
    EXPECT_FALSE(port.open());
    // The error code for a denied device is Busy, the same as for a held one. Callers that need to
    // tell the two apart have just the message to go by.
    EXPECT_EQ(port.lastError(), SerialPort::Error::Busy);
    EXPECT_TRUE(port.errorString().startsWith(u"Немає дозволу відкрити порт "_s + path)) << port.errorString().toStdString();
    EXPECT_TRUE(port.errorString().contains(u"sudo usermod -aG "_s + examined.deviceGroup + u" $USER"_s));
}

} // namespace
