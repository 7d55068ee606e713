#pragma once

#include <random>

/// Whole numbers drawn uniformly, so tests can script the draws.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    /// A whole number from `low` to `high`, both included.
    virtual int uniform(int low, int high) = 0;
};

class StdRandomSource : public RandomSource {
public:
    StdRandomSource() : m_engine(std::random_device{}()) {}
    int uniform(int low, int high) override { return std::uniform_int_distribution<int>(low, high)(m_engine); }

private:
    std::mt19937 m_engine;
};
