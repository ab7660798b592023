#pragma once

#include <QList>
#include <QString>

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

    const QString &text() const { return m_text; }
    // The grid rows the expression reads, each once; matches() takes their
    // values in this order.
    const std::vector<int> &rows() const { return m_rows; }
    bool matches(const double *values) const;

private:
    struct Op {
        enum Kind : unsigned char { Number, Value, Less, LessEq, Greater, GreaterEq, Equal, NotEqual, And, Or, Not, Truth };
        Kind kind = Number;
        int slot = 0;
        double number = 0;
    };
    friend class QueryParser;

    QString m_text;
    std::vector<int> m_rows;
    std::vector<Op> m_program; // postfix
    int m_depth = 0;           // the stack the program needs
};

// The expression and a caret under the fault, then the reason: for a console.
QString queryErrorText(const QString &text, const QueryError &error);

} // namespace ventrak
