#pragma once

#include <algorithm>
#include <vector>

namespace vorlane::bench {

struct Summary {
    double median, min, max;
};

// The median (the mean of the middle two for an even count), least and
// greatest value; -1 each when there are none.
inline Summary summarise(std::vector<double> values) {
    if (values.empty()) return {-1, -1, -1};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double middle = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {middle, values.front(), values.back()};
}

inline double median(std::vector<double> values) { return summarise(std::move(values)).median; }

} // namespace vorlane::bench
