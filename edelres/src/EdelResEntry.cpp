// Start and end of the resource library. When the library is mapped it
// initialises itself as an extension module: it finds its own resource
// tables, checks that they are the document tools' (main menu and document
// string), and keeps its place in the resource chain, where the frames,
// views and dialogs of the document tools find its resources by id as if
// they were the program's own. A library that cannot do so refuses its load
// (a program that links it does not start).
//
// This file is linked after the compiled resource tables, so the tables are
// registered before its start-up runs.
#include <rc/resources.h>
#include <win/modentry.h>

#include "edelres/EdelResId.h"

namespace {

struct ExtensionModule {
    bool initialized = false;
    HMODULE module = nullptr;
    const rc::Module* resources = nullptr;
};
ExtensionModule g_extension;

// Why the library cannot serve, or null when it can.
const char* InitExtensionModule(ExtensionModule& ext, HMODULE module)
{
    if (!module)
        return "the resource library cannot find its own module";
    const rc::Module* resources = rc::FindModule(module);
    if (!resources)
        return "the resource library's tables are not registered";
    if (!rc::FindMenu(module, MAKEINTRESOURCE(IDR_EDEL_MAINFRAME)) || !rc::FindString(module, IDR_EDEL_MAINFRAME))
        return "the resource library does not hold the document tools' resources";
    ext.module = module;
    ext.resources = resources;
    ext.initialized = true;
    return nullptr;
}

struct Entry {
    Entry()
    {
        if (const char* why = InitExtensionModule(g_extension, rc::ThisModule()))
            win::ModuleStartFailed(rc::ThisModule(), why);
    }
    ~Entry()
    {
        // Ending the extension module: the resource chain stops searching this
        // library when its tables are unregistered, and it is no longer the
        // current resource module.
        if (g_extension.initialized && AfxGetResourceHandle() == g_extension.module)
            AfxSetResourceHandle(nullptr);
        g_extension = ExtensionModule();
    }
} g_entry;

}  // namespace
