// The Windows virtual-key codes that the program names itself.
#pragma once

namespace Vk {
constexpr int LButton = 0x01;
constexpr int RButton = 0x02;
constexpr int MButton = 0x04;
constexpr int XButton1 = 0x05;
constexpr int XButton2 = 0x06;
constexpr int Escape = 0x1B;
constexpr int Delete = 0x2E;
}  // namespace Vk
