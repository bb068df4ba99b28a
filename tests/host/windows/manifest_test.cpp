// The application manifest in clicker.exe, read back as Windows reads it: resource 1 of type
// RT_MANIFEST, parsed as XML.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#ifndef CLICKER_EXE
#error "CLICKER_EXE must name the program"
#endif

namespace {

struct Element {
    std::wstring name, ns;
    std::map<std::wstring, std::wstring> attributes;
};

// The elements of a document in order, or an error from the parser.
HRESULT ParseXml(const std::string& text, std::vector<Element>* out) {
    using Create = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);
    HMODULE xmllite = LoadLibraryA("xmllite.dll");
    auto create = xmllite ? reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(xmllite, "CreateXmlReader")))
                          : nullptr;
    if (!create) return E_NOINTERFACE;
    IXmlReader* reader = nullptr;
    HRESULT hr = create(__uuidof(IXmlReader), reinterpret_cast<void**>(&reader), nullptr);
    if (FAILED(hr)) return hr;
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(text.data()), static_cast<UINT>(text.size()));
    hr = reader->SetInput(stream);
    XmlNodeType type;
    while (SUCCEEDED(hr) && (hr = reader->Read(&type)) == S_OK) {
        if (type != XmlNodeType_Element) continue;
        Element e;
        const wchar_t* value = nullptr;
        reader->GetLocalName(&value, nullptr);
        e.name = value;
        reader->GetNamespaceUri(&value, nullptr);
        e.ns = value;
        for (HRESULT a = reader->MoveToFirstAttribute(); a == S_OK; a = reader->MoveToNextAttribute()) {
            const wchar_t* name = nullptr;
            reader->GetLocalName(&name, nullptr);
            reader->GetValue(&value, nullptr);
            e.attributes[name] = value;
        }
        out->push_back(e);
    }
    stream->Release();
    reader->Release();
    return hr == S_FALSE ? S_OK : hr;  // S_FALSE: the end of the document
}

BOOL CALLBACK CountName(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

class Manifest : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryExA(CLICKER_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr) << CLICKER_EXE;
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
        ASSERT_NE(found, nullptr) << "no manifest resource";
        HGLOBAL loaded = LoadResource(module, found);
        ASSERT_NE(loaded, nullptr);
        text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
        ASSERT_EQ(ParseXml(text, &elements), S_OK) << text;
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }

    std::vector<const Element*> Named(const wchar_t* name) const {
        std::vector<const Element*> found;
        for (const Element& e : elements)
            if (e.name == name) found.push_back(&e);
        return found;
    }

    HMODULE module = nullptr;
    std::string text;
    std::vector<Element> elements;
};

}  // namespace

TEST_F(Manifest, IsTheOnlyOneAndIsWellFormed) {
    int count = 0;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(24), CountName, reinterpret_cast<LONG_PTR>(&count));
    EXPECT_EQ(count, 1);
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0].name, L"assembly");
    EXPECT_EQ(elements[0].ns, L"urn:schemas-microsoft-com:asm.v1");
    EXPECT_EQ(elements[0].attributes.at(L"manifestVersion"), L"1.0");
    const auto identity = Named(L"assemblyIdentity");
    ASSERT_EQ(identity.size(), 1u);
    const std::string version = CLICKER_VERSION ".0";
    EXPECT_EQ(identity[0]->attributes.at(L"version"), std::wstring(version.begin(), version.end()));
}

TEST_F(Manifest, RunsAsTheUserWithoutElevation) {
    const auto levels = Named(L"requestedExecutionLevel");
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]->ns, L"urn:schemas-microsoft-com:asm.v3");
    EXPECT_EQ(levels[0]->attributes.at(L"level"), L"asInvoker");
    EXPECT_EQ(levels[0]->attributes.at(L"uiAccess"), L"false");
}

TEST_F(Manifest, NamesWindows7To11AndNoDpiAwareness) {
    std::set<std::wstring> ids;
    for (const Element* e : Named(L"supportedOS")) {
        EXPECT_EQ(e->ns, L"urn:schemas-microsoft-com:compatibility.v1");
        ids.insert(e->attributes.at(L"Id"));
    }
    const std::set<std::wstring> want = {
        L"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
        L"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
        L"{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
        L"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
    };
    EXPECT_EQ(ids, want);
    for (const wchar_t* dpi : {L"dpiAware", L"dpiAwareness", L"gdiScaling"})
        EXPECT_TRUE(Named(dpi).empty()) << "a DPI declaration";
}
