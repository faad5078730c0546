#pragma once

namespace vorlane {

// Makes every DLL loaded from now on come from the system folder only, never
// from the exe's folder or the current one. A program started from a folder
// that others can write to (Downloads) would otherwise load a planted
// version.dll, imm32.dll... that Windows or Wine load on demand, with the
// rights the program runs with. Call it before anything else.
void restrict_dll_search_to_system_folder();

} // namespace vorlane
