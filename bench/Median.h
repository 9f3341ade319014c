#pragma once

#include <vector>

// The middle of a bench's measured runs, which one slow run does not move.
class Median {
public:
    Median() = delete;

    // The middle value; the mean of the two middle ones for an even count. `values` must not
    // be empty.
    static double of(std::vector<double> values);
};
