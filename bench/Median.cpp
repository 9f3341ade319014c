/*
 * Sorts its own copy of the runs; even counts average the two middle values.
 */
#include "Median.h"

#include <algorithm>

double Median::of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
