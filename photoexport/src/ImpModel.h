// The import's model of a delivery: one group of leaf values per
// information section (basic, software and construction information, and
// per photo, drawing, facility, building and water route). The values of a
// group are kept by element name and repeat number; the names of a kind of
// group form one table shared by all its groups, ordered by the delivery's
// DTD.
#pragma once
#include <afx.h>

#include <memory>
#include <vector>

#include "XmlItems.h"

class CStdFile;

class CXmlInfo {
public:
    CXmlInfo() = default;
    virtual ~CXmlInfo();
    CXmlInfo(const CXmlInfo&) = delete;
    CXmlInfo& operator=(const CXmlInfo&) = delete;

    virtual const char* GetName() const = 0;
    CXmlItemTable& GetValues() { return m_values; }
    virtual CXmlItemTable& GetNames() = 0;
    // Reads the element's declaration forward from the file's position and
    // records its leaves in the names table (through the children of its
    // content model). depth counts the nesting of the declarations read.
    virtual int ReadDtd(CStdFile& file, const char* element, int depth = 0);
    // Stores a value (normalised) under the element name and repeat number.
    int AddValue(const char* name, const char* value, int repeat);

protected:
    CXmlItemTable m_values;
};

class CXmlBasicInfo : public CXmlInfo {
public:
    const char* GetName() const override;
    CXmlItemTable& GetNames() override;
};

class CXmlSoftInfo : public CXmlInfo {
public:
    const char* GetName() const override;
    CXmlItemTable& GetNames() override;
};

class CXmlBldInfo : public CXmlInfo {
public:
    const char* GetName() const override;
    CXmlItemTable& GetNames() override;
};

class CXmlInsInfo : public CXmlInfo {
public:
    const char* GetName() const override;
    CXmlItemTable& GetNames() override;
    std::vector<std::unique_ptr<CXmlBldInfo>> buildings;
};

class CXmlRouInfo : public CXmlInfo {
public:
    const char* GetName() const override;
    CXmlItemTable& GetNames() override;
};

class CXmlConInfo : public CXmlInfo {
public:
    const char* GetName() const override;
    CXmlItemTable& GetNames() override;
    std::vector<std::unique_ptr<CXmlInsInfo>> facilities;
    std::vector<std::unique_ptr<CXmlRouInfo>> routes;
};

class CXmlDraInfo : public CXmlInfo {
public:
    const char* GetName() const override;
    CXmlItemTable& GetNames() override;
};

class CXmlPicInfo : public CXmlInfo {
public:
    const char* GetName() const override;
    CXmlItemTable& GetNames() override;
    // The drawing part of a photo's DTD goes to the drawing names.
    int ReadDtd(CStdFile& file, const char* element, int depth = 0) override;
    std::vector<std::unique_ptr<CXmlDraInfo>> drawings;
};

namespace pe {

// Everything one import reads, for the whole process: the sections, the
// photos in delivery order and the routing state. One import runs at a time.
struct ImportModel {
    CXmlBasicInfo basic;
    CXmlSoftInfo soft;
    CXmlConInfo con;
    CXmlPicInfo picDtd;  // serves the DTD reading
    CXmlDraInfo draDtd;
    std::vector<std::unique_ptr<CXmlPicInfo>> photos;
    int standard = 0;
    int mediaTotal = 0;
    // Routing state.
    int kouSyuYobi = 0, satueiYobi = 0, sekouYobi = 0, photoYobi = 0;
    int kouSyu = 0, kouhou = 0, juusyoCode = 0, juusyo = 0, yobi = 0;
    int routeCounters[10] = {};
    int facilityOpen = 0, buildingOpen = 0, facilityPos = 0;

    // Empties the sections, their names tables, the photos and the counters.
    void Reset();
};
ImportModel& Import();

// Reads the DTD declarations of a delivery's sections: the DTD that
// PHOTO.XML names (a plain name in the photo folder) and the index DTD
// beside the PHOTO folder. The file is PHOTO.XML, read from its start.
// False when a file holds a character that code page 932 lacks: the user
// is told which file, line and character, and nothing is to be read.
bool ReadDeliveryDtd(CStdFile& photoXml, const char* photoFolder);

}  // namespace pe
