// The application of the document window tests.
#include <afxwin.h>

namespace {
class CDrawTestApp : public CWinApp {
public:
    CDrawTestApp() : CWinApp("DrawTest") {}
};
CDrawTestApp theApp;
}  // namespace
