// Reading a delivered XML file as a stream of leaves: every element without
// child elements, and every element with text after its last child, is
// handed to a routing function with its ancestors, which puts the value
// into the import's model.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include <xml/pfxml.h>

#include <memory>

// ancestors (the root first), element name, text, and per ancestor 1 while
// no element has ended since it began.
typedef void (*ImpLeafProc)(const CStringArray& ancestors, const CString& name, const CString& text,
                            const CDWordArray& flags);

class CImpSaxHandler : public pfxml::SaxContentHandler {
public:
    void StartElement(const std::string& localName, const std::string& qName,
                      const std::vector<pfxml::SaxAttribute>& attributes) override;
    void EndElement(const std::string& localName, const std::string& qName) override;
    void Characters(const char* text, size_t length) override;

    ImpLeafProc callback = NULL;
    CStringArray ancestors;
    CString current;
    CString text;
    CDWordArray flags;
    int fresh = 1;
};

class CImpSaxReader {
public:
    explicit CImpSaxReader(const char* path);
    void SetCallback(ImpLeafProc proc) { m_handler.callback = proc; }
    void Reset();
    // 1 when the whole file was read.
    int Parse();

    long m_result = 0;
    pfxml::ParseError m_error;

private:
    CImpSaxHandler m_handler;
    CString m_path;
};

// The routing of PHOTO.XML and of the index files.
void PicLeafProc(const CStringArray& ancestors, const CString& name, const CString& text, const CDWordArray& flags);
void IndexLeafProc(const CStringArray& ancestors, const CString& name, const CString& text, const CDWordArray& flags);
