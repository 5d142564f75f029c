/*
 * Holds the single throwing helper that the refusing adapters' methods call.
 */
#include "store/ad_placeholders.h"

#include <stdexcept>

namespace MyAPI {

void NotImplementedAds::Refuse() { throw std::logic_error("The method or operation is not implemented."); }

}  // namespace MyAPI
