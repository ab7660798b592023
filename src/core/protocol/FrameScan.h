#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace ventrak {

// What the bytes received so far make of one frame that starts at their
// first byte.
struct FrameScan {
    enum Kind {
        NeedMore, // the frame is not whole yet (or nothing here looks like one yet)
        Invalid,  // no frame: a header no frame has, or a wrong checksum at the header's length
        Complete, // a whole frame whose checksum is right
    };
    Kind kind = NeedMore;
    // Complete: the frame's length by its header. Invalid: the length the
    // header gave when the checksum failed there, 0 when the first byte is no
    // header at all. NeedMore: the length to wait for, 0 while the header
    // itself is not whole.
    int length = 0;
};

// Where an answer lies in a receive buffer, and what it is.
struct AnswerScan {
    FrameScan::Kind kind = FrameScan::NeedMore;
    // Index of the answer's first byte in the buffer; while more is needed,
    // of the candidate the verdict waits for (-1: none yet).
    int at = -1;
    int length = 0; // as FrameScan::length
};

// The shortest frame of either line: format, target, source, service id,
// checksum.
inline constexpr int kShortestFrame = 5;

// Answers of both lines carry the tester (F1) as target and the unit (10) as
// source; requests the other way round.
inline constexpr std::uint8_t kTesterAddress = 0xF1;
inline constexpr std::uint8_t kUnitAddress = 0x10;

// The first answer in `rx` from index `from` on, resynchronising over noise:
// every byte from which `scan` sees a header, followed by F1 10 as far as
// received, starts a candidate, looked at in order. A complete candidate is
// the answer. A candidate still arriving with its address pair in holds the
// verdict back (more is needed): nothing after it is judged before it, so a
// frame-like run inside the data of an answer still arriving is never taken
// for the answer. A candidate whose checksum fails at its length is passed
// over; when nothing else is found the first of them is the answer, Invalid.
// Without any candidate, more is needed. Bytes after the answer are never
// part of it.
AnswerScan findAnswer(QByteArrayView rx, qsizetype from, FrameScan (*scan)(QByteArrayView));

// How many bytes are known to be on their way after `received` bytes of a
// findAnswer that needed more: what the candidate's header still asks for
// (at least 1); 0 while no answer has begun, for nothing tells when it will.
// Never more than the scan needs before its verdict, so a receiver that
// sleeps through so many byte times cannot hold back an answer that is
// already whole.
int bytesAwaited(const AnswerScan &scan, qsizetype received);

// What a receiver may sleep through when it knows the candidate's first
// byte: the last answer to the same request began with it. Then the whole
// length the header gives, not only as far as its address pair (which may
// still rule it out): one sleep for the answer instead of two. A noise byte
// that happens to look so can hold a shorter answer behind it back by the
// difference, never past the time-out the receiver keeps; the first byte of
// a real answer is by far the likelier. Otherwise bytesAwaited.
int bytesHoped(const AnswerScan &scan, qsizetype received, bool familiarHead);

} // namespace ventrak
