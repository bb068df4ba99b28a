// The Direct3D shader compiler, which Dear ImGui's DirectX 11 backend calls (D3DCompile) to make
// its two small shaders. It is D3DCompiler_47.dll, part of Windows from 8.1 on and of Windows 7
// once update KB4019990 is installed: the program loads it when it starts rather than importing
// it, so that where it is missing the program can say so instead of not starting at all.
#pragma once

// Loads the compiler from the system folder, once; false where it is not there.
bool LoadShaderCompiler();
