/*
 * Compiles a search expression into a small postfix program and runs it over log records.
 * LogQuery::parse hands the text to QueryParser, which resolves names to grid rows and appends
 * operations; buildTree then turns the finished program into a tree of conditions. select() walks
 * that tree over batches of ascending record numbers, while matches() and matchesWith() interpret
 * the program for one record. Both ways must give the same answer, so a change to an operation or
 * to the handling of NaN has to be made in both.
 */
#include "core/logs/LogQuery.h"

#include "core/logs/LogRows.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// A dot may stand inside a name but not begin one, because parseOperand takes a leading dot as the
// start of a number.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

} // namespace

// A recursive descent parser with one method for each level of precedence. Each method consumes
// text from m_pos and appends its operations after those of its operands, which makes the program
// postfix. On false the error is already recorded and callers return at once, leaving a half-built
// program that parse() discards. The text, rows and query are held by reference and must outlive
// the parser.
class QueryParser {
public:
    QueryParser(const QString &text, const QList<LogRow> &rows, LogQuery &query)
        : m_text(text), m_rows(rows), m_query(query)
    {
    }

    bool run()
    {
        skipSpace();
        if (m_pos >= m_text.size())
            return fail(m_pos, u"Порожній вираз: введіть умову, наприклад N > 3000 && THR > 90"_s);
        if (!parseOr())
            return false;
        skipSpace();
        // parseOr stops at the first thing it cannot use, so text left here is an error and not a
        // second expression.
        if (m_pos < m_text.size()) {
            if (m_text.at(m_pos) == u')')
                return fail(m_pos, u"Зайва закривна дужка"_s);
            return fail(m_pos, u"Очікувався оператор (&&, ||, <, >, ==…), а знайдено «%1»"_s.arg(m_text.at(m_pos)));
        }
        // The stack never holds more than the program's length; a jump not
        // taken drops the left condition, one taken skips the right side
        // that would have dropped it.
        int depth = 0, most = 0;
        // For "N > 3000 && THR > 90" the depth goes 1, 2, 1, then 0 at the jump, then 1, 2, 1, so
        // 2 is stored. matchesWith sizes its stack by this number, so a new kind of operation must
        // be counted here too.
        for (const LogQuery::Op &op : m_query.m_program) {
            using K = LogQuery::Op::Kind;
            if (op.kind == K::Number || op.kind == K::Value)
                most = std::max(most, ++depth);
            else if (op.kind != K::Not && op.kind != K::Truth)
                --depth;
        }
        m_query.m_depth = most;
        return true;
    }

    QueryError error;

private:
    using Op = LogQuery::Op;

    bool fail(qsizetype at, const QString &message)
    {
        error.position = int(at);
        error.message = message;
        return false;
    }

    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }

    // Leading spaces are consumed even when the token does not match, which changes nothing, as
    // every caller would skip them next.
    bool take(QStringView token)
    {
        skipSpace();
        if (QStringView(m_text).mid(m_pos).startsWith(token)) {
            m_pos += token.size();
            return true;
        }
        return false;
    }

    void push(Op::Kind kind)
    {
        Op op;
        op.kind = kind;
        m_query.m_program.push_back(op);
    }

    // Parentheses and "!" nest by recursion: a bound keeps a pathological
    // text (thousands of "(") from exhausting the stack.
    static constexpr int kMaxNesting = 64;
    // Callers lower m_nesting again only on success; a failure ends the whole parse, so the count
    // no longer matters.
    bool enter()
    {
        if (++m_nesting > kMaxNesting)
            return fail(m_pos, u"Забагато вкладених дужок або «!» (найбільше %1)"_s.arg(kMaxNesting));
        return true;
    }

    bool parseOr()
    {
        if (!parseAnd())
            return false;
        while (take(u"||")) {
            // The jump is remembered by index because later push_backs may move the vector. For "A
            // || B" it sits at 2, after Value and Truth, and its target is filled in as 5, just
            // past the right side. In "A || B || C" the first jump lands on the second, which is
            // then taken as well.
            const std::size_t jump = m_query.m_program.size();
            push(Op::JumpIfTrue);
            if (!parseAnd())
                return false;
            m_query.m_program[jump].slot = int(m_query.m_program.size());
        }
        return true;
    }

    bool parseAnd()
    {
        if (!parseNot())
            return false;
        // Same jump patching as in parseOr. Since the operands come from parseNot, && binds
        // tighter than ||.
        while (take(u"&&")) {
            const std::size_t jump = m_query.m_program.size();
            push(Op::JumpIfFalse);
            if (!parseNot())
                return false;
            m_query.m_program[jump].slot = int(m_query.m_program.size());
        }
        return true;
    }

    bool parseNot()
    {
        skipSpace();
        // "!=" is left alone here, so an expression that starts with it gets the missing operand
        // error and is not read as a negation. The recursion lets "!!N" work, and it ends in
        // parseComparison, so the negation covers the whole comparison.
        if (m_pos < m_text.size() && m_text.at(m_pos) == u'!' && !QStringView(m_text).mid(m_pos).startsWith(u"!=")) {
            if (!enter())
                return false;
            ++m_pos;
            if (!parseNot())
                return false;
            --m_nesting;
            push(Op::Not);
            return true;
        }
        return parseComparison();
    }

    // A value, or two compared; a condition in parentheses.
    bool parseComparison()
    {
        skipSpace();
        bool leftIsCondition = false;
        if (!parseOperand(leftIsCondition))
            return false;
        skipSpace();
        // The two-character tokens must come first: otherwise "<=" would match "<" and the "="
        // would be taken for an operand.
        static const struct {
            QStringView token;
            Op::Kind kind;
        } kOps[] = {{u"<=", Op::LessEq}, {u">=", Op::GreaterEq}, {u"==", Op::Equal}, {u"!=", Op::NotEqual},
                    {u"<", Op::Less},    {u">", Op::Greater}};
        for (const auto &o : kOps) {
            if (QStringView(m_text).mid(m_pos).startsWith(o.token)) {
                const qsizetype at = m_pos;
                if (leftIsCondition)
                    return fail(at, u"Умову в дужках не можна порівнювати з числом"_s);
                m_pos += o.token.size();
                skipSpace();
                bool rightIsCondition = false;
                const qsizetype right = m_pos;
                if (!parseOperand(rightIsCondition))
                    return false;
                if (rightIsCondition)
                    return fail(right, u"Умову в дужках не можна порівнювати з числом"_s);
                push(o.kind);
                skipSpace();
                // Catches "1000 < N < 3000" here, where the message can tell the user to join two
                // comparisons.
                for (const auto &again : kOps)
                    if (QStringView(m_text).mid(m_pos).startsWith(again.token))
                        return fail(m_pos, u"Два порівняння поспіль: з'єднайте їх через && або ||"_s);
                return true;
            }
        }
        // Makes a bare value a 0 or 1 condition, which Not, the jumps and buildTree rely on. A
        // condition in parentheses already is one.
        if (!leftIsCondition)
            push(Op::Truth);
        return true;
    }

    // A number, a name, or a condition in parentheses (isCondition set).
    bool parseOperand(bool &isCondition)
    {
        skipSpace();
        isCondition = false;
        if (m_pos >= m_text.size())
            return fail(m_pos, u"Вираз обривається: бракує числа або назви параметра"_s);
        const QChar c = m_text.at(m_pos);
        if (c == u'(') {
            if (!enter())
                return false;
            // parseOr always yields a condition, so even "(N)" counts as one and "(N) > 5" is
            // refused by parseComparison.
            const qsizetype open = m_pos++;
            if (!parseOr())
                return false;
            --m_nesting;
            skipSpace();
            // When the text runs out, the error points at the opening parenthesis; otherwise it
            // points at the character found in place of the closing one.
            if (m_pos >= m_text.size() || m_text.at(m_pos) != u')')
                return fail(m_pos >= m_text.size() ? open : m_pos, u"Дужку не закрито"_s);
            ++m_pos;
            isCondition = true;
            return true;
        }
        // A minus belongs to the number only, so "-N" fails in parseNumber for want of digits.
        if (c.isDigit() || c == u'-' || c == u'.' || c == u',')
            return parseNumber();
        if (isNameStart(c))
            return parseName();
        return fail(m_pos, u"Тут очікувалось число або назва параметра, а знайдено «%1»"_s.arg(c));
    }

    bool parseNumber()
    {
        const qsizetype start = m_pos;
        QString digits;
        if (m_text.at(m_pos) == u'-') {
            digits += u'-';
            ++m_pos;
        }
        bool any = false, point = false;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c.isDigit() && c.unicode() < 128) {
                digits += c;
                any = true;
            } else if ((c == u'.' || c == u',') && !point) {
                digits += u'.';
                point = true;
            } else {
                break;
            }
            ++m_pos;
        }
        if (!any)
            return fail(start, u"Неправильне число"_s);
        // Refuses "30x" and also "1.2.3", where the loop stops at the second point. Without this
        // the rest would be reported as a missing operator.
        if (m_pos < m_text.size() && (isNameChar(m_text.at(m_pos)) || m_text.at(m_pos) == u','))
            return fail(m_pos, u"Неправильне число"_s);
        bool ok = false;
        const double v = digits.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return fail(start, u"Неправильне число"_s);
        Op op;
        op.kind = Op::Number;
        op.number = v;
        m_query.m_program.push_back(op);
        return true;
    }

    bool parseName()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isNameChar(m_text.at(m_pos)))
            ++m_pos;
        const QString name = m_text.mid(start, m_pos - start);
        int occurrence = 1;
        // Without a "#" the first occurrence is meant. "N#0" and a "#" with no digits after it are
        // errors.
        if (m_pos < m_text.size() && m_text.at(m_pos) == u'#') {
            const qsizetype hash = m_pos++;
            const qsizetype digitsAt = m_pos;
            while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                ++m_pos;
            bool ok = false;
            occurrence = m_text.mid(digitsAt, m_pos - digitsAt).toInt(&ok);
            if (!ok || occurrence < 1)
                return fail(hash, u"Після # очікувався номер повтору назви (#2)"_s);
        }
        const int row = findRow(name, occurrence);
        if (row == -1)
            return fail(start, u"Невідомий параметр «%1»"_s.arg(name));
        if (row == -2)
            return fail(start, u"Параметр «%1» не має числового значення"_s.arg(name));
        // A name used again shares its slot: "N > 1000 && N < 3000" has one entry in m_rows, and
        // both Value operations carry slot 0. The linear search keeps slots in order of first use,
        // which is the order matches() expects.
        int slot = 0;
        while (slot < int(m_query.m_rows.size()) && m_query.m_rows.at(std::size_t(slot)) != row)
            ++slot;
        if (slot == int(m_query.m_rows.size()))
            m_query.m_rows.push_back(row);
        Op op;
        op.kind = Op::Value;
        op.slot = slot;
        m_query.m_program.push_back(op);
        return true;
    }

    // The grid row of a name: exact first, else the one row it matches
    // ignoring case. −1 unknown, −2 a row the grid shows no value for.
    int findRow(const QString &name, int occurrence) const
    {
        // The second pass runs only if no row has the exact name. With two rows called N, "N#3" is
        // therefore unknown, and rows that differ in case are not tried in its place.
        for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            int seen = 0, found = -1;
            QString matched;
            for (int i = 0; i < m_rows.size(); ++i) {
                const LogRow &r = m_rows.at(i);
                if (r.isSeparator() || r.name().compare(name, cs) != 0)
                    continue;
                // Ignoring case, two different names are not one parameter.
                if (cs == Qt::CaseInsensitive && !matched.isEmpty() && matched != r.name())
                    return -1;
                matched = r.name();
                if (++seen == occurrence)
                    found = i;
            }
            if (found >= 0)
                return LogQuery::isValued(m_rows.at(found)) ? found : -2;
            if (seen > 0)
                return -1;
        }
        return -1;
    }

    const QString &m_text;
    const QList<LogRow> &m_rows;
    LogQuery &m_query;
    qsizetype m_pos = 0;
    int m_nesting = 0;
};

// The query stores row indexes, not names, so it fits only the row list it was parsed with.
// `error` is written only on failure and may be null.
std::optional<LogQuery> LogQuery::parse(const QString &text, const QList<LogRow> &rows, QueryError *error)
{
    LogQuery q;
    q.m_text = text;
    QueryParser parser(text, rows, q);
    if (!parser.run()) {
        if (error)
            *error = parser.error;
        return std::nullopt;
    }
    q.buildTree();
    return q;
}

void LogQuery::buildTree()
{
    // The program run once over node numbers instead of values. A jump's
    // right side ends where the jump goes; jumps that end at one place
    // close innermost first.
    struct Item {
        bool isNode;
        int node;
        Operand operand;
    };
    std::vector<Item> stack;
    // Used as a stack: the jump opened last is closed first. In "A || B && C" both jumps end at
    // the program's end, so And(B, C) is built before Or(A, ...).
    std::vector<std::pair<int, Op::Kind>> jumps; // where each open jump ends, and its kind
    const auto asOperand = [](const Item &i) { return i.operand; };
    const auto addNode = [this](Node n) {
        m_tree.push_back(n);
        return int(m_tree.size()) - 1;
    };
    const int size = int(m_program.size());
    // Runs one step past the last operation, because a jump may end exactly there and still has to
    // be closed.
    for (int pc = 0; pc <= size; ++pc) {
        while (!jumps.empty() && jumps.back().first == pc) {
            const Item right = stack.back();
            stack.pop_back();
            const Item left = stack.back();
            stack.pop_back();
            Node n;
            n.kind = jumps.back().second == Op::JumpIfFalse ? Node::And : Node::Or;
            n.first = left.node;
            n.second = right.node;
            stack.push_back({true, addNode(n), {}});
            jumps.pop_back();
        }
        if (pc == size)
            break;
        const Op &op = m_program[std::size_t(pc)];
        switch (op.kind) {
        case Op::Number:
            stack.push_back({false, -1, {false, 0, op.number}});
            break;
        case Op::Value:
            stack.push_back({false, -1, {true, op.slot, 0}});
            break;
        case Op::Truth: {
            Node n;
            n.kind = Node::Truth;
            n.left = asOperand(stack.back());
            stack.back() = {true, addNode(n), {}};
            break;
        }
        case Op::Not: {
            Node n;
            n.kind = Node::Not;
            n.first = stack.back().node;
            stack.back() = {true, addNode(n), {}};
            break;
        }
        // The left condition stays on the stack, unlike in matchesWith, until the jump's end is
        // reached and both sides are joined in one node.
        case Op::JumpIfFalse:
        case Op::JumpIfTrue:
            jumps.emplace_back(op.slot, op.kind);
            break;
        // The six comparisons. The right operand was pushed last, so it comes off first.
        default: {
            Node n;
            n.kind = Node::Compare;
            n.compare = op.kind;
            n.right = asOperand(stack.back());
            stack.pop_back();
            n.left = asOperand(stack.back());
            stack.back() = {true, addNode(n), {}};
        }
        }
    }
    // Any other final shape leaves -1, and select() then falls back on matchesWith.
    m_root = stack.size() == 1 && stack.front().isNode ? stack.front().node : -1;
}

// Operand buffers shared by the whole walk. One pair is enough because only Truth and Compare
// nodes fill it, and they finish with the values before another node runs.
struct LogQuery::SelectScratch {
    std::vector<double> left, right;
};

namespace {

// Keeps the records whose pair of values passes; `kept` may be `records`.
template <class Test>
int keepWhere(const int *records, int count, int *kept, const double *a, const double *b, Test test)
{
    // Each record is written and k moves on only when the test passes, so a rejected one is
    // overwritten by the next. Since k never passes i, working in place is sound, but `kept` needs
    // room for all `count` records. For 4, 7, 9 with only the 4 failing, the result is 7, 9.
    int k = 0;
    for (int i = 0; i < count; ++i) {
        kept[k] = records[i];
        k += test(a[i], b[i]) ? 1 : 0;
    }
    return k;
}

// The records not among `but` (a part of them, ascending); `out` may be `records`.
int recordsBut(const int *records, int count, const int *but, int butCount, int *out)
{
    // One walk over both lists, which works only while both ascend and each entry of `but` occurs
    // in `records`.
    int k = 0;
    for (int i = 0, j = 0; i < count; ++i) {
        if (j < butCount && but[j] == records[i])
            ++j;
        else
            out[k++] = records[i];
    }
    return k;
}

} // namespace

int LogQuery::select(const int *records, int count, int *kept, const SlotValues &read) const
{
    if (count <= 0)
        return 0;
    if (m_root < 0) {
        // Not a tree the grammar makes: one record at a time.
        int k = 0;
        for (int i = 0; i < count; ++i) {
            const int r = records[i];
            const bool match = matchesWith([&](int slot) {
                // Starts as NaN, so a slot that `read` leaves unwritten counts as having no value.
                double v = std::numeric_limits<double>::quiet_NaN();
                read(slot, &r, 1, &v);
                return v;
            });
            if (match)
                kept[k++] = r;
        }
        return k;
    }
    // Local to the call, so select() changes nothing in the query itself.
    SelectScratch scratch;
    return selectNode(m_root, records, count, kept, read, scratch);
}

int LogQuery::selectNode(int node, const int *records, int count, int *kept, const SlotValues &read,
                         SelectScratch &scratch) const
{
    // Also spares `read` a call with no records, as when the left side of && kept none.
    if (count == 0)
        return 0;
    const Node &n = m_tree[std::size_t(node)];
    const auto valuesOf = [&](const Operand &o, std::vector<double> &into) {
        // The buffer may still hold values from an earlier node, so `read` has to write all
        // `count` of them, NaN included.
        into.resize(std::size_t(count));
        if (o.isValue)
            read(o.slot, records, count, into.data());
        else
            std::fill(into.begin(), into.end(), o.number);
    };
    switch (n.kind) {
    case Node::Truth: {
        valuesOf(n.left, scratch.left);
        int k = 0;
        for (int i = 0; i < count; ++i) {
            const double v = scratch.left[std::size_t(i)];
            kept[k] = records[i];
            // NaN != 0 is true, hence the separate NaN test.
            k += v != 0 && !std::isnan(v) ? 1 : 0;
        }
        return k;
    }
    case Node::Compare: {
        valuesOf(n.left, scratch.left);
        valuesOf(n.right, scratch.right);
        const double *a = scratch.left.data(), *b = scratch.right.data();
        switch (n.compare) {
        case Op::Less: return keepWhere(records, count, kept, a, b, [](double x, double y) { return x < y; });
        case Op::LessEq: return keepWhere(records, count, kept, a, b, [](double x, double y) { return x <= y; });
        case Op::Greater: return keepWhere(records, count, kept, a, b, [](double x, double y) { return x > y; });
        case Op::GreaterEq: return keepWhere(records, count, kept, a, b, [](double x, double y) { return x >= y; });
        case Op::Equal: return keepWhere(records, count, kept, a, b, [](double x, double y) { return x == y; });
        case Op::NotEqual:
            // The other comparisons are false for NaN by themselves, but x != y would be true, so
            // a record with no value has to be excluded explicitly.
            return keepWhere(records, count, kept, a, b,
                             [](double x, double y) { return !std::isnan(x) && !std::isnan(y) && x != y; });
        default: return 0;
        }
    }
    case Node::And: {
        // The right side reads only the records the left one kept.
        const int k = selectNode(n.first, records, count, kept, read, scratch);
        // Filters `kept` in place, which every kind of node must therefore allow.
        return selectNode(n.second, kept, k, kept, read, scratch);
    }
    case Node::Or: {
        // The right side reads only the records the left one did not keep.
        std::vector<int> yes(static_cast<std::size_t>(count)), rest(static_cast<std::size_t>(count));
        const int ky = selectNode(n.first, records, count, yes.data(), read, scratch);
        const int kr = recordsBut(records, count, yes.data(), ky, rest.data());
        const int kz = selectNode(n.second, rest.data(), kr, rest.data(), read, scratch);
        std::merge(yes.begin(), yes.begin() + ky, rest.begin(), rest.begin() + kz, kept);
        return ky + kz;
    }
    case Node::Not: {
        std::vector<int> yes(static_cast<std::size_t>(count));
        const int ky = selectNode(n.first, records, count, yes.data(), read, scratch);
        // The complement includes records whose value is missing: "!N > 3000" keeps them, since
        // the comparison was false. matchesWith gives the same result.
        return recordsBut(records, count, yes.data(), ky, kept);
    }
    }
    return 0;
}

bool LogQuery::isValued(const LogRow &row)
{
    if (row.isSeparator())
        return false;
    const int p = row.field.position;
    // Zero and negative positions are refused, and from kFuelPerHourPosition upwards only the two
    // fuel positions are accepted.
    return (p > 0 && p < kFuelPerHourPosition) || p == kFuelPerHourPosition || p == kFuelPer100KmPosition;
}

int LogQuery::rowOf(const QString &name, const QList<LogRow> &rows, QueryError *error)
{
    const auto q = parse(name, rows, error);
    if (!q)
        return -1;
    // A lone name compiles to exactly Value and Truth. "N > 1" makes three operations, and "5"
    // begins with Number, so both are turned down.
    if (q->m_program.size() != 2 || q->m_program.front().kind != Op::Value) {
        if (error)
            *error = {0, u"«%1» — не назва параметра"_s.arg(name)};
        return -1;
    }
    return q->m_rows.front();
}

// `values` must hold one entry for each element of rows(), as the slot is used as an index
// unchecked.
bool LogQuery::matches(const double *values) const
{
    return matchesWith([values](int slot) { return values[slot]; });
}

QString queryErrorText(const QString &text, const QueryError &error)
{
    // The clamp keeps the caret within the text or just behind it, where errors about an
    // expression that breaks off point.
    return text + u'\n' + QString(std::clamp(error.position, 0, int(text.size())), u' ') + u"^ "_s + error.message;
}

} // namespace ventrak
