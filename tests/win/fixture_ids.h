#pragma once
// Resource ids of the test images (fixtures.rc), apart from the program's own.
#define IDR_HEAD_BLUE_JPG 9001  // 64 x 48, RGB(0, 0, 255) with a red corner and a white line
#define IDR_NOT_AN_IMAGE 9002   // text
#define IDR_THREE_FRAMES 9003   // GIF, 30 x 20, red, green, blue, 20 ms each, looping
#define IDR_WIDE_JPG 9004       // 4000 x 8, green: wider than a head image is decoded
