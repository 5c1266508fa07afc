// The XML node tree library: nodes, readers, writer, element definitions,
// tokenizer and path functions.
#pragma once

#include "NodeOb.h"
#include "ReadXml.h"
#include "TokenEx.h"
#include "WriteXml.h"
#include "XmlElement.h"
