// Any bytes as a search expression over the grid of a combined log: it is
// either refused with a reason and a place inside the text, or gives a query
// whose rows are grid rows and which evaluates any values (numbers, none,
// infinities) without a fault.
#include "core/logs/LogKinds.h"
#include "core/logs/LogQuery.h"
#include "core/logs/LogRows.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QList<ventrak::LogRow> rows =
        ventrak::buildLogRows(*ventrak::logKindForExtension(u".LOGS11"_s), QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG"));
    if (rows.isEmpty())
        std::abort();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    ventrak::QueryError error;
    const auto query = ventrak::LogQuery::parse(text, rows, &error);
    if (!query) {
        if (error.message.isEmpty() || error.position < 0 || error.position > text.size())
            std::abort();
        return 0;
    }
    if (query->text() != text)
        std::abort();
    for (int r : query->rows())
        if (r < 0 || r >= rows.size() || rows.at(r).isSeparator())
            std::abort();
    static const double kValues[] = {0, 1, -1, 3000.5, std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity()};
    std::vector<double> values(query->rows().size());
    for (std::size_t round = 0; round < 4; ++round) {
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = kValues[(i + round + (size ? data[i % size] : 0)) % 6];
        (void)query->matches(values.data());
    }
    return 0;
}
