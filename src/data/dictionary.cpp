/*
 * Chooses prime sizes for hash tables: the first table entry that is large enough, or beyond the
 * table a search by trial division.
 */
#include "data/dictionary.h"

#include <array>

namespace data_detail {
namespace {

// Must stay in ascending order, since the first entry not below the request is returned: 12 gives
// 17.
constexpr std::array<int32_t, 72> kPrimes = {
    3,       7,       11,      17,      23,      29,      37,      47,      59,
    71,      89,      107,     131,     163,     197,     239,     293,     353,
    431,     521,     631,     761,     919,     1103,    1327,    1597,    1931,
    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
    12143,   14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,
    62851,   75431,   90523,   108631,  130363,  156437,  187751,  225307,  270371,
    324449,  389357,  467237,  560689,  672827,  807403,  968897,  1162687, 1395263,
    1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};

bool IsPrime(int64_t candidate) {
    if ((candidate & 1) == 0) return candidate == 2;
    // Divisors up to the square root suffice: 49 fails at 7. The 64-bit type keeps the square from
    // overflowing.
    for (int64_t divisor = 3; divisor * divisor <= candidate; divisor += 2) {
        if (candidate % divisor == 0) return false;
    }
    return true;
}

}  // namespace

// Zero and negative requests give 3, the smallest entry.
int32_t NextHashPrime(int32_t min) {
    for (int32_t prime : kPrimes) {
        if (prime >= min) return prime;
    }
    // Past the table the runtime searches odd numbers, skipping primes p with
    // (p - 1) divisible by its hash multiplier 101.
    for (int64_t i = min | 1; i < INT32_MAX; i += 2) {
        if (IsPrime(i) && (i - 1) % 101 != 0) return static_cast<int32_t>(i);
    }
    // Reached when no candidate below INT32_MAX qualifies; the request is then returned as it
    // came.
    return min;
}

}  // namespace data_detail
