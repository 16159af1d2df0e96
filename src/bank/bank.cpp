#include "bank/bank.h"

namespace bank {

std::string CurrentBank;

void ResetState() { CurrentBank.clear(); }

}  // namespace bank
