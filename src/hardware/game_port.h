// The game port at 201h: two analogue sticks' axes as one-shots and their
// buttons.
//
//   201h W  any value fires the four one-shots
//   201h R  bits 0-3 axes A X, A Y, B X, B Y: 1 while timing
//           bits 4-7 buttons A1, A2, B1, B2: 0 while pressed
#pragma once
#include <cstdint>

namespace hw {

constexpr uint16_t kGamePort = 0x201;

constexpr uint8_t kStickAX = 0x01;
constexpr uint8_t kStickAY = 0x02;
constexpr uint8_t kStickAAxes = kStickAX | kStickAY;
constexpr uint8_t kStickBAxes = 0x0C;
constexpr uint8_t kStickAButton1 = 0x10;
constexpr uint8_t kStickAButton2 = 0x20;
constexpr uint8_t kStickBButtons = 0xC0;

}  // namespace hw
