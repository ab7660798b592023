/*
 * Keeps a fixed window of the latest values by shifting the whole array on each push; min and max
 * rescan it per call.
 */
#include "core/tables/RollingSeries.h"

#include <algorithm>

namespace ventrak {

void RollingSeries::push(double value)
{
    std::move(values_.begin() + 1, values_.end(), values_.begin());
    values_.back() = value;
}

double RollingSeries::min() const
{
    return *std::min_element(values_.begin(), values_.end());
}

double RollingSeries::max() const
{
    return *std::max_element(values_.begin(), values_.end());
}

} // namespace ventrak
