/*
 * Keeps the reader's shared variables and resets them with its private state.
 */
#include "bank/bank.h"

namespace bank {

std::string CurrentBank;
bool BankEnd = false;
int32_t EntrySize = 0;

void ResetReader();

void ResetState() {
  ResetReader();
  CurrentBank.clear();
  BankEnd = false;
  EntrySize = 0;
}

}  // namespace bank
