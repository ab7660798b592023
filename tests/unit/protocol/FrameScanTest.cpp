// The frame scans of both lines, fed bytes without a port.
#include "core/protocol/GasLineFrame.h"
#include "core/protocol/KLineFrame.h"

#include <gtest/gtest.h>

#include <string>

using namespace ventrak;

namespace {

// Spaces in the text group the bytes for the reader and are dropped before decoding.
QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Turns a kind into a word, so that a failed comparison prints NeedMore or Invalid instead of a
// number.
std::string kindName(FrameScan::Kind k)
{
    switch (k) {
    case FrameScan::NeedMore:
        return "NeedMore";
    case FrameScan::Invalid:
        return "Invalid";
    case FrameScan::Complete:
        return "Complete";
    }
    return "?";
}

// One row for the header scan of either line; the two suites differ in the checksum and the scan
// function they apply to it.
struct ScanCase {
    // Becomes the end of the generated test's name, so it must be unique in its suite and made of
    // letters, digits and underscores.
    const char *name;
    const char *bytes; // hex; "+" appends the checksum of everything before it
    FrameScan::Kind kind;
    // The frame length the header announces, checksum included, which can be known before the
    // bytes are in; 0 while it cannot be told or when the header is refused.
    int length;
};

// Builds the buffer of a row. The first '+' is replaced by the checksum of the bytes to its left,
// and what follows is appended outside that sum, which is how noise gets behind a finished frame.
QByteArray bytesOf(const char *text, bool gas)
{
    const QByteArray t(text);
    const qsizetype plus = t.indexOf('+');
    if (plus < 0)
        return hex(text);
    QByteArray head = hex(t.left(plus).constData());
    head = gas ? gasline::withChecksum(head) : kline::withChecksum(head);
    return head + hex(t.mid(plus + 1).constData());
}

class KLineScan : public ::testing::TestWithParam<ScanCase> {};

// A short header carries the data length in the low six bits of the format byte: 0x83 gives 3 + 3
// data + 1 checksum = 7, and 0xBF gives 63 + 4 = 67. With those bits zero the length is in the
// fourth byte, so 80 F1 10 03 gives 4 + 3 + 1 = 8, and until that byte arrives the length stays 0.
TEST_P(KLineScan, TakesTheLengthFromTheHeader)
{
    const ScanCase &c = GetParam();
    const FrameScan s = kline::scanFrame(bytesOf(c.bytes, false));
    EXPECT_EQ(kindName(s.kind), kindName(c.kind));
    EXPECT_EQ(s.length, c.length);
}

// Bytes after a whole frame change neither its kind nor its length. A wrong checksum is Invalid
// with the length kept, whereas a zero length byte or a format byte whose top two bits are not 10
// is Invalid with length 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, KLineScan,
    ::testing::Values(ScanCase{"empty", "", FrameScan::NeedMore, 0},
                      ScanCase{"formatOnly", "83", FrameScan::NeedMore, 7},
                      ScanCase{"shortHeaderShort", "83F1107F21", FrameScan::NeedMore, 7},
                      ScanCase{"shortWhole", "83F1107F2112+", FrameScan::Complete, 7},
                      ScanCase{"shortWholeThenNoise", "83F1107F2112+A5A5", FrameScan::Complete, 7},
                      ScanCase{"shortBadChecksum", "83F1107F211200", FrameScan::Invalid, 7},
                      ScanCase{"longNeedsItsLengthByte", "80F110", FrameScan::NeedMore, 0},
                      ScanCase{"longHeader", "80F11003", FrameScan::NeedMore, 8},
                      ScanCase{"longWhole", "80F110036101AA+", FrameScan::Complete, 8},
                      ScanCase{"longWholeThenAnother", "80F110036101AA+83F1107F2112+", FrameScan::Complete, 8},
                      ScanCase{"longZeroLength", "80F11000", FrameScan::Invalid, 0},
                      ScanCase{"notAFormatByte", "10F1", FrameScan::Invalid, 0},
                      ScanCase{"functionalAddressing", "C1F110", FrameScan::Invalid, 0},
                      ScanCase{"largestShort", "BF", FrameScan::NeedMore, 67}),
    [](const auto &info) { return std::string(info.param.name); });

class GasScan : public ::testing::TestWithParam<ScanCase> {};

// The gas line has no separate length byte: the low seven bits of the format byte are the data
// length. 0x82 gives 2 + 4 = 6 and 0xFF gives 127 + 4 = 131, while 0x80 announces no data and is
// refused.
TEST_P(GasScan, TakesTheLengthFromTheFormatByte)
{
    const ScanCase &c = GetParam();
    const FrameScan s = gasline::scanFrame(bytesOf(c.bytes, true));
    EXPECT_EQ(kindName(s.kind), kindName(c.kind));
    EXPECT_EQ(s.length, c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GasScan,
    ::testing::Values(ScanCase{"empty", "", FrameScan::NeedMore, 0},
                      ScanCase{"formatOnly", "82", FrameScan::NeedMore, 6},
                      ScanCase{"speedAnswer", "82F11011F2+", FrameScan::Complete, 6},
                      ScanCase{"speedAnswerThenNoise", "82F11011F2+0102", FrameScan::Complete, 6},
                      ScanCase{"badChecksum", "82F11011F200", FrameScan::Invalid, 6},
                      ScanCase{"noHighBit", "02F11011", FrameScan::Invalid, 0},
                      ScanCase{"noServiceId", "80F110", FrameScan::Invalid, 0},
                      ScanCase{"largest", "FF", FrameScan::NeedMore, 131}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Checksums, AreTheEightBitSumOnBothLines)
{
    // The bytes add up to 0x285, of which the low eight bits stay.
    EXPECT_EQ(kline::checksum(hex("8210F121E1")), 0x85);
    EXPECT_EQ(gasline::checksum(hex("8210F12101")), 0xA5);
    EXPECT_EQ(kline::withChecksum(hex("8110F181")), hex("8110F18103"));
    EXPECT_EQ(gasline::withChecksum(hex("8210F11102")), hex("8210F1110296"));
    // 300 * 255 = 76500 goes round the byte many times and leaves 212, or 0xD4.
    EXPECT_EQ(kline::checksum(QByteArray(300, char(0xFF))), std::uint8_t((300 * 0xFF) & 0xFF));
    EXPECT_TRUE(gasline::isValidFrame(hex("8210F1110296")));
    EXPECT_FALSE(gasline::isValidFrame(hex("8210F111029600"))); // a byte more than the header says
    // The right checksum is 0x96, so this is one too many.
    EXPECT_FALSE(gasline::isValidFrame(hex("8210F1110297")));
}

// The engine receive buffer: the echo of the request, then the answer.
struct EngineBufferCase {
    const char *name;
    const char *before;  // noise before the echo
    const char *between; // noise between the echo and the answer
    const char *after;   // bytes after the answer
    // Counted from the start of the whole buffer, so noise before the echo would count too.
    int cut;             // the buffer as far as this byte (whole when negative)
    FrameScan::Kind kind;
};

// Six bytes with the checksum already in place: 82 10 F1 21 E4 add up to 0x288. The offsets and
// awaited counts below depend on this length.
const QByteArray kRequest = hex("8210F121E488");
// 0x8A announces 10 data bytes, so the frame is 3 + 10 + 1 = 14 bytes long.
const QByteArray kAnswer = kline::withChecksum(hex("8AF11061E4 0500000000000000"));

class EngineAnswerScan : public ::testing::TestWithParam<EngineBufferCase> {};

// scanAnswer looks past the echo of the request for the answer, and answerFrame then gives back
// the two joined, without the noise around and between them.
TEST_P(EngineAnswerScan, FindsTheAnswerAfterTheEcho)
{
    const auto &c = GetParam();
    const QByteArray full = hex(c.before) + kRequest + hex(c.between) + kAnswer + hex(c.after);
    const QByteArray rx = c.cut < 0 ? full : full.left(c.cut);
    const AnswerScan s = kline::scanAnswer(kRequest, rx);
    // An assertion and not an expectation, because the step below needs a Complete scan to cut the
    // answer from.
    ASSERT_EQ(kindName(s.kind), kindName(c.kind));
    if (c.kind == FrameScan::Complete) {
        EXPECT_EQ(kline::answerFrame(kRequest, rx, s), kRequest + kAnswer);
    }
}

// The cut at 6 + 13 lacks just the checksum of the 14-byte answer. The run in
// frameLikeNoiseBetween has the header and length of a real frame, but its sum is 0x84 and its
// last byte 0x00, so the scan goes on to the true answer behind it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineAnswerScan,
    ::testing::Values(
        EngineBufferCase{"clean", "", "", "", -1, FrameScan::Complete},
        EngineBufferCase{"echoOnly", "", "", "", 6, FrameScan::NeedMore},
        EngineBufferCase{"partOfTheEcho", "", "", "", 3, FrameScan::NeedMore},
        EngineBufferCase{"lastByteMissing", "", "", "", 6 + 13, FrameScan::NeedMore},
        EngineBufferCase{"noiseAfter", "", "", "11 22 33 44 55", -1, FrameScan::Complete},
        EngineBufferCase{"noiseBeforeTheEcho", "8A F1 10 07 C3", "", "", -1, FrameScan::Complete},
        EngineBufferCase{"noiseBetween", "", "00 FF 33", "", -1, FrameScan::Complete},
        EngineBufferCase{"frameLikeNoiseBetween", "", "83 F1 10 00 00 00 00", "", -1, FrameScan::Complete},
        EngineBufferCase{"secondAnswerAfter", "", "", "83 F1 10 7F 21 12 16", -1, FrameScan::Complete},
        EngineBufferCase{"tailOfAnEarlierAnswerFirst", "9D 37", "", "", -1, FrameScan::Complete}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EngineAnswerScan, NoiseWhoseLastByteIsTheChecksumOfTheWholeBufferIsLeftOut)
{
    // The old rule took the checksum from the buffer's last byte: this
    // buffer passed it, and its whole length went into the log.
    QByteArray noise = hex("5A 5A 5A 5A");
    // Makes the last byte the sum of everything after the echo, so the buffer as a whole looks
    // like one frame with a good checksum.
    noise.append(char(kline::checksum(kAnswer + noise)));
    const QByteArray rx = kRequest + kAnswer + noise;
    // Confirms that the trap is set: the sum runs from behind the 6-byte echo up to the last byte,
    // which must equal it.
    ASSERT_EQ(kline::checksum(rx.mid(6, rx.size() - 7)), std::uint8_t(rx.back()));
    const AnswerScan s = kline::scanAnswer(kRequest, rx);
    ASSERT_EQ(s.kind, FrameScan::Complete);
    EXPECT_EQ(s.at, 6);
    EXPECT_EQ(s.length, int(kAnswer.size()));
}

TEST(EngineAnswerScan, WrongChecksumAtTheHeaderLengthIsInvalidWhateverFollows)
{
    QByteArray bad = kAnswer;
    // XOR with a nonzero value is certain to change the byte.
    bad[bad.size() - 1] = char(bad.back() ^ 0x5A);
    // Nothing in 01 02 03 begins another answer, so the bad frame stands as the verdict, with its
    // position and length still reported.
    const AnswerScan s = kline::scanAnswer(kRequest, kRequest + bad + hex("01 02 03"));
    EXPECT_EQ(s.kind, FrameScan::Invalid);
    EXPECT_EQ(s.at, 6);
    EXPECT_EQ(s.length, int(kAnswer.size()));
}

TEST(EngineAnswerScan, EveryCutOfANoisyBufferWaitsUntilTheAnswerIsWhole)
{
    const QByteArray full = hex("77 01") + kRequest + hex("33") + kAnswer + hex("AB CD");
    // 2 bytes of noise, 6 of echo, 1 of noise and 14 of answer: 23 of the 25 bytes.
    const qsizetype answerEnd = 2 + 6 + 1 + kAnswer.size();
    // Imitates a buffer growing byte by byte. The bound includes the full size, so the noise
    // behind the answer is tested too.
    for (qsizetype cut = 0; cut <= full.size(); ++cut) {
        const AnswerScan s = kline::scanAnswer(kRequest, full.left(cut));
        if (cut < answerEnd) {
            EXPECT_EQ(s.kind, FrameScan::NeedMore) << cut;
        } else {
            ASSERT_EQ(s.kind, FrameScan::Complete) << cut;
            EXPECT_EQ(kline::answerFrame(kRequest, full.left(cut), s), kRequest + kAnswer) << cut;
        }
    }
}

// The gas scan is given no request and looks for an answer header straight in the buffer. Noise in
// front is passed over, and the first whole answer is taken when a second one follows.
TEST(GasAnswerScan, ResynchronisesOnTheHeaderAndLeavesTheRestOut)
{
    const QByteArray answer = gasline::withChecksum(hex("85F11041 03 01 00 05"));
    struct Row {
        const char *name;
        QByteArray before, after;
    };
    QByteArray sumNoise = hex("10 20 30");
    // As on the engine line, the last byte is made the sum of the whole buffer, which would
    // satisfy a check that ignored the length in the header.
    sumNoise.append(char(gasline::checksum(answer + sumNoise)));
    const Row rows[] = {
        {"clean", {}, {}},
        {"noiseAfter", {}, hex("01 02 03 04 05")},
        {"noiseAfterEndingInTheWholeSum", {}, sumNoise},
        {"noiseBefore", hex("00 13 7E"), {}},
        {"frameLikeNoiseBefore", hex("83 F1 10 00 00 00 00"), {}}, // a wrong checksum: passed over
        {"twoAnswers", {}, gasline::withChecksum(hex("82F11011F0"))},
    };
    for (const Row &r : rows) {
        const QByteArray full = r.before + answer + r.after;
        for (qsizetype cut = 0; cut <= full.size(); ++cut) {
            const AnswerScan s = gasline::scanAnswer(full.left(cut));
            // The exception among the unfinished buffers is the row with seven bytes of frame-like
            // noise: at cuts 7 to 9 that run is whole with a wrong checksum, and from cut 10 the
            // header 85 F1 10 of the true answer is visible.
            if (cut < r.before.size() + answer.size()) {
                // A frame-like run alone in the buffer is a bad answer until
                // the next header (with its address pair) is in.
                const bool aloneInvalid = r.before.size() == 7 && cut >= 7 && cut < 7 + 3;
                EXPECT_EQ(s.kind, aloneInvalid ? FrameScan::Invalid : FrameScan::NeedMore) << r.name << " cut " << cut;
                continue;
            }
            ASSERT_EQ(s.kind, FrameScan::Complete) << r.name << " cut " << cut;
            EXPECT_EQ(full.mid(s.at, s.length), answer) << r.name << " cut " << cut;
        }
    }
}

TEST(GasAnswerScan, AFrameLikeRunInsideAnAnswerStillArrivingIsNotTaken)
{
    // The inner run is a valid 7-byte frame at offset 5, so it is whole at byte 12, while the
    // outer frame, 0x8D for 13 data bytes, needs 17. For cuts 12 to 16 the scan must keep to the
    // frame that began first.
    const QByteArray inner = gasline::withChecksum(hex("83F11021 0102"));
    const QByteArray answer = gasline::withChecksum(hex("8DF11021 01") + inner + hex("0304 0506"));
    for (qsizetype cut = 0; cut < answer.size(); ++cut)
        EXPECT_EQ(gasline::scanAnswer(answer.left(cut)).kind, FrameScan::NeedMore) << cut;
    const AnswerScan s = gasline::scanAnswer(answer);
    ASSERT_EQ(s.kind, FrameScan::Complete);
    EXPECT_EQ(s.at, 0);
    EXPECT_EQ(s.length, int(answer.size()));
}

TEST(GasAnswerScan, ABadChecksumIsReportedOnceTheFrameIsWhole)
{
    QByteArray bad = gasline::withChecksum(hex("82F11011F2"));
    // Index 5 is the checksum of the six-byte frame, so the header and its length stay right.
    bad[5] = char(bad.at(5) + 1);
    EXPECT_EQ(gasline::scanAnswer(bad.left(5)).kind, FrameScan::NeedMore);
    const AnswerScan s = gasline::scanAnswer(bad + hex("00"));
    EXPECT_EQ(s.kind, FrameScan::Invalid);
    EXPECT_EQ(s.at, 0);
    EXPECT_EQ(s.length, 6);
}

// How many bytes a receiver may sleep through: the rest of the echo and what
// the answer's header still asks for, never more than what is needed before
// the scan comes to a verdict; nothing before an answer has begun.
TEST(BytesAwaited, WhatTheEchoAndTheHeaderStillAskFor)
{
    struct Row {
        const char *name;
        QByteArray rx;
        int awaited;
    };
    const QByteArray echo = kRequest; // 6 bytes
    const Row engine[] = {
        {"nothingYet", {}, 6},
        {"halfTheEcho", echo.left(3), 3},
        {"theEcho", echo, 0},
        {"noiseAfterTheEcho", echo + hex("12 34"), 0},
        // A format byte alone may be noise: the next byte can begin an answer.
        {"formatByteAlone", echo + hex("8A"), 5},
        {"shortHeader", echo + hex("8A F1 10"), 14 - 3},
        // Only as far as the length byte: a 0 there rules the candidate out.
        {"lengthByteNotIn", echo + hex("80 F1 10"), 4 - 3},
        {"lengthByteIn", echo + hex("80 F1 10 7B"), 4 + 123 + 1 - 4},
        {"wholeAnswer", echo + kAnswer, 0},
    };
    for (const Row &r : engine) {
        const AnswerScan s = kline::scanAnswer(kRequest, r.rx);
        EXPECT_EQ(kline::bytesAwaited(kRequest, r.rx, s), r.awaited) << r.name;
    }
    const Row gas[] = {
        {"nothingYet", {}, 0},
        {"formatByteAlone", hex("AD"), 5},
        {"header", hex("AD F1 10"), 45 + 4 - 3},
        {"noise", hex("00 7E"), 0},
        {"whole", gasline::withChecksum(hex("82F11011F0")), 0},
    };
    for (const Row &r : gas)
        EXPECT_EQ(bytesAwaited(gasline::scanAnswer(r.rx), r.rx.size()), r.awaited) << "gas " << r.name;
}

TEST(BytesAwaited, NeverMoreThanTheScanNeedsBeforeItsVerdict)
{
    // Lines as they come, noise and all; at every cut the bytes awaited end
    // no later than the first cut at which the scan has a verdict.
    const QByteArray longAnswer = kline::withChecksum(hex("80F110 20 61E1") + QByteArray(31, char(0x44)));
    const QByteArray engineLines[] = {
        kRequest + kAnswer,
        hex("77 01") + kRequest + hex("33") + kAnswer + hex("AB CD"),
        kRequest + hex("BF") + kAnswer,               // a lone format byte promising 67 bytes
        kRequest + hex("BF F1") + kAnswer,
        kRequest + hex("83 F1 10 00 00 00 00") + kAnswer, // a frame-like run with a wrong checksum
        kRequest + hex("80") + longAnswer,
        hex("82 10") + kRequest + longAnswer,         // the echo's beginning as noise first
        // Found by the fuzz target: candidates behind candidates, a run of format bytes.
        kRequest + hex("210196f1100383f110c1ef8b6142013b3b00817f808080808080f110000000000000000000000100000a"
                       "ffffffffffffffffffffffffffffff7bffffffffffffffffdfffffffffffffffff0800000000ffffffff33"),
    };
    for (const QByteArray &line : engineLines) {
        qsizetype verdict = -1;
        for (qsizetype cut = 0; cut <= line.size() && verdict < 0; ++cut)
            if (kline::scanAnswer(kRequest, line.left(cut)).kind != FrameScan::NeedMore)
                verdict = cut;
        ASSERT_GE(verdict, 0) << line.toHex().constData();
        for (qsizetype cut = 0; cut < verdict; ++cut) {
            const QByteArray rx = line.left(cut);
            const AnswerScan s = kline::scanAnswer(kRequest, rx);
            const int awaited = kline::bytesAwaited(kRequest, rx, s);
            if (!rx.contains(kRequest) || s.at >= 0) { // the echo or an answer is on its way
                EXPECT_GE(awaited, 1) << line.toHex().constData() << " cut " << cut;
            }
            EXPECT_LE(cut + awaited, verdict) << line.toHex().constData() << " cut " << cut;
        }
    }
    const QByteArray gasAnswer = gasline::withChecksum(hex("8DF11021 01") + QByteArray(11, char(0x22)));
    const QByteArray gasLines[] = {
        gasAnswer,
        hex("00 13 7E") + gasAnswer,
        hex("BF") + gasAnswer,
        hex("BF F1") + gasAnswer,
        hex("83 F1 10 00 00 00 00") + gasAnswer,
    };
    for (const QByteArray &line : gasLines) {
        qsizetype verdict = -1;
        for (qsizetype cut = 0; cut <= line.size() && verdict < 0; ++cut)
            if (gasline::scanAnswer(line.left(cut)).kind != FrameScan::NeedMore)
                verdict = cut;
        ASSERT_GE(verdict, 0) << line.toHex().constData();
        for (qsizetype cut = 0; cut < verdict; ++cut) {
            const QByteArray rx = line.left(cut);
            const AnswerScan s = gasline::scanAnswer(rx);
            const int awaited = bytesAwaited(s, rx.size());
            if (s.at >= 0) { // an answer has begun
                EXPECT_GE(awaited, 1) << line.toHex().constData() << " cut " << cut;
            }
            EXPECT_LE(cut + awaited, verdict) << line.toHex().constData() << " cut " << cut;
        }
    }
}

// A candidate whose first byte the receiver knows (the last answer to the
// same request began with it) may be slept through whole, before its
// address pair is in; anything else only as far as bytesAwaited goes. Never
// more than the candidate's header asks for, and nothing once there is a
// verdict or before an answer has begun.
TEST(BytesHoped, TheWholeAnswerWhenItsFirstByteIsKnown)
{
    struct Row {
        const char *name;
        QByteArray rx;
        bool familiar;
        int hoped;
    };
    const QByteArray whole = gasline::withChecksum(hex("8DF11021 01") + QByteArray(11, char(0x22))); // 17 bytes
    const Row rows[] = {
        {"nothingYet", {}, true, 0},
        {"formatByteAloneUnknown", hex("8D"), false, 5},
        {"formatByteAloneKnown", hex("8D"), true, 16},
        {"formatAndTargetKnown", hex("8D F1"), true, 15},
        {"headerInEitherWay", hex("8D F1 10"), false, 14},
        {"headerInKnown", hex("8D F1 10"), true, 14},
        {"noise", hex("00 7E"), true, 0},
        {"whole", whole, true, 0},
        {"wrongChecksum", whole.left(16) + hex("00"), true, 0},
    };
    for (const Row &r : rows) {
        const AnswerScan s = gasline::scanAnswer(r.rx);
        EXPECT_EQ(bytesHoped(s, r.rx.size(), r.familiar), r.hoped) << r.name;
        EXPECT_GE(bytesHoped(s, r.rx.size(), r.familiar), bytesAwaited(s, r.rx.size())) << r.name;
    }
    // A familiar first byte that was noise promises more than the short
    // answer behind it: the answer is held back by the difference, and the
    // scan still takes it, whole and alone, once the bytes are in.
    const QByteArray shortAnswer = gasline::withChecksum(hex("84F11061 01 00 00"));
    const QByteArray line = hex("8D") + shortAnswer;
    const AnswerScan early = gasline::scanAnswer(line.left(1));
    EXPECT_EQ(1 + bytesHoped(early, 1, true), 17);
    const AnswerScan s = gasline::scanAnswer(line);
    EXPECT_EQ(s.kind, FrameScan::Complete);
    EXPECT_EQ(s.at, 1);
    EXPECT_EQ(s.length, shortAnswer.size());
}

// On the engine's line the long answers carry their length in a byte of their
// own, after the address pair: a receiver that knows how the last answer to
// the same request began and how long it was hopes for as long a one from
// its first byte on. Once the length byte is in, the header rules.
TEST(BytesHoped, AnEngineAnswerAsLongAsTheLastOne)
{
    const QByteArray echo = kRequest; // 6 bytes
    const QByteArray longAnswer = kline::withChecksum(hex("80F110 20 61E1") + QByteArray(31, char(0x44))); // 37
    struct Row {
        const char *name;
        QByteArray rx;
        std::uint8_t head;
        int length;
        int hoped;
    };
    const Row rows[] = {
        {"nothingKnown", echo + hex("80"), 0, 0, 3},
        {"formatByteKnown", echo + hex("80"), 0x80, 37, 6 + 37 - 7},
        {"anotherFormatByte", echo + hex("80"), 0x8A, 14, 3},
        {"addressPairIn", echo + hex("80 F1 10"), 0x80, 37, 6 + 37 - 9},
        {"theHeaderRules", echo + hex("80 F1 10 20"), 0x80, 50, 6 + 37 - 10},
        {"echoNotWhole", echo.left(3), 0x80, 37, 3},
        {"noAnswerYet", echo, 0x80, 37, 0},
        {"whole", echo + longAnswer, 0x80, 37, 0},
    };
    for (const Row &r : rows) {
        const AnswerScan s = kline::scanAnswer(kRequest, r.rx);
        const int hoped = kline::bytesHoped(kRequest, r.rx, s, r.head, r.length);
        EXPECT_EQ(hoped, r.hoped) << r.name;
        EXPECT_GE(hoped, kline::bytesAwaited(kRequest, r.rx, s)) << r.name;
    }
    // A byte that only looks like the familiar answer's beginning holds the
    // short answer behind it back, and the scan still takes that answer.
    const QByteArray line = echo + hex("80") + kAnswer;
    const AnswerScan early = kline::scanAnswer(kRequest, line.left(7));
    EXPECT_EQ(7 + kline::bytesHoped(kRequest, line.left(7), early, 0x80, 37), 6 + 37);
    const AnswerScan s = kline::scanAnswer(kRequest, line);
    EXPECT_EQ(s.kind, FrameScan::Complete);
    EXPECT_EQ(s.at, 7);
    EXPECT_EQ(s.length, kAnswer.size());
}

} // namespace
