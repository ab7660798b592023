#pragma once

#include <array>
#include <utility>

namespace ventrak {

// The 51-point rolling live chart: each new value enters at index 50, the
// oldest leaves at index 0; the axis runs from min - 5 to max + 5.
class RollingSeries {
public:
    static constexpr int kPoints = 51;
    RollingSeries() { values_.fill(0.0); }
    void push(double value);
    void reset() { values_.fill(0.0); }
    double at(int i) const { return values_.at(size_t(i)); }
    const std::array<double, kPoints> &values() const { return values_; }
    double min() const;
    double max() const;
    std::pair<double, double> axisRange() const { return {min() - 5.0, max() + 5.0}; }

private:
    std::array<double, kPoints> values_{};
};

} // namespace ventrak
