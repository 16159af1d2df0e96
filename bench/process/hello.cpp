// The yardstick of a process's own cost: a C++ program that starts, writes
// one line through iostreams and ends, linked as the menu is (libstdc++).
#include <iostream>

int main() {
  std::cout << "hello\n";
  return 0;
}
