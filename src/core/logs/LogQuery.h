#pragma once

#include <QList>
#include <QString>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace ventrak {

struct LogRow;

// Where an expression went wrong: the character (0-based) and why, in Ukrainian.
struct QueryError {
    int position = 0;
    QString message;
};

// A search expression over the parameters of a log, by the short names its
// grid shows: numbers (a leading minus, "." or "," before the decimals),
// names, < <= > >= == !=, && || !, and parentheses. A name's value is the
// number the grid shows for the record (a flag: 1 when set, 0 otherwise); a
// value the grid shows no number for compares false. A name found twice (the
// engine and gas parts of a combined log) means the first; NAME#2 the second.
//
// Precedence, tightest first: the comparisons, !, &&, ||: "!N > 3000" is
// "not above 3000". A bare value is true when it is a number other than 0.
class LogQuery {
public:
    static std::optional<LogQuery> parse(const QString &text, const QList<LogRow> &rows, QueryError *error = nullptr);

    // The grid row of one parameter name (NAME#2 included), as a search
    // finds it; −1 and the reason when it names none.
    static int rowOf(const QString &name, const QList<LogRow> &rows, QueryError *error = nullptr);

    // Whether a search can name the row: the grid shows a number for it.
    static bool isValued(const LogRow &row);

    const QString &text() const { return m_text; }
    // The grid rows the expression reads, each once; matches() takes their
    // values in this order.
    const std::vector<int> &rows() const { return m_rows; }
    bool matches(const double *values) const;
    // The same with each value asked for, value(slot), only when the
    // expression gets to it: && and || skip the side they do not need, so a
    // pass over a log reads the fields of few records past the first test.
    template <class ValueOf>
    bool matchesWith(ValueOf &&value) const;

    // The batch form of matchesWith, for passes over many records: of the
    // `count` records given (ascending), writes those that match to `kept`
    // (ascending; it may be `records` itself) and returns how many. `read`
    // gives one slot's values for the records it names; as with matchesWith,
    // a slot is read only for the records the expression gets to with it.
    using SlotValues = std::function<void(int slot, const int *records, int count, double *values)>;
    int select(const int *records, int count, int *kept, const SlotValues &read) const;

private:
    struct Op {
        // && and || are jumps: the left condition decides alone when it can
        // (false for &&, true for ||), else it is dropped and the right one
        // is the result. `slot` holds where a jump goes.
        enum Kind : unsigned char {
            Number, Value, Less, LessEq, Greater, GreaterEq, Equal, NotEqual, JumpIfFalse, JumpIfTrue, Not, Truth
        };
        Kind kind = Number;
        int slot = 0;
        double number = 0;
    };
    friend class QueryParser;

    // The program as a tree of conditions, for select(). The grammar keeps
    // its shape plain: a comparison or a truth test reads numbers and
    // values only; !, && and || take conditions (0 or 1).
    struct Operand {
        bool isValue = false;
        int slot = 0;
        double number = 0;
    };
    struct Node {
        enum Kind : unsigned char { Compare, Truth, Not, And, Or };
        Kind kind = Truth;
        Op::Kind compare = Op::Less;
        Operand left, right; // the operands of Compare (left only for Truth)
        int first = -1, second = -1; // the conditions of Not (first), And and Or
    };
    struct SelectScratch;
    void buildTree();
    int selectNode(int node, const int *records, int count, int *kept, const SlotValues &read,
                   SelectScratch &scratch) const;

    QString m_text;
    std::vector<int> m_rows;
    std::vector<Op> m_program; // postfix
    int m_depth = 0;           // the stack the program needs
    std::vector<Node> m_tree;
    int m_root = -1;
};

template <class ValueOf>
bool LogQuery::matchesWith(ValueOf &&value) const
{
    // Conditions are 0 / 1; values may be NaN (nothing shown), which every
    // comparison finds false.
    double stackBuf[64];
    std::vector<double> heap;
    double *stack = stackBuf;
    if (m_depth > 64) {
        heap.resize(std::size_t(m_depth));
        stack = heap.data();
    }
    int top = -1;
    const Op *program = m_program.data();
    const int size = int(m_program.size());
    for (int pc = 0; pc < size; ++pc) {
        const Op &op = program[pc];
        switch (op.kind) {
        case Op::Number:
            stack[++top] = op.number;
            break;
        case Op::Value:
            stack[++top] = value(op.slot);
            break;
        case Op::Truth:
            stack[top] = stack[top] != 0 && !std::isnan(stack[top]) ? 1 : 0;
            break;
        case Op::Not:
            stack[top] = stack[top] != 0 ? 0 : 1;
            break;
        case Op::JumpIfFalse:
            if (stack[top] == 0)
                pc = op.slot - 1;
            else
                --top;
            break;
        case Op::JumpIfTrue:
            if (stack[top] != 0)
                pc = op.slot - 1;
            else
                --top;
            break;
        default: {
            const double b = stack[top--];
            const double a = stack[top];
            bool r = false;
            switch (op.kind) {
            case Op::Less: r = a < b; break;
            case Op::LessEq: r = a <= b; break;
            case Op::Greater: r = a > b; break;
            case Op::GreaterEq: r = a >= b; break;
            case Op::Equal: r = a == b; break;
            case Op::NotEqual: r = !std::isnan(a) && !std::isnan(b) && a != b; break;
            default: break;
            }
            stack[top] = r ? 1 : 0;
        }
        }
    }
    return top == 0 && stack[0] != 0;
}

// The expression and a caret under the fault, then the reason: for a console.
QString queryErrorText(const QString &text, const QueryError &error);

} // namespace ventrak
