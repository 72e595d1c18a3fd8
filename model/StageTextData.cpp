/*
 * Moves the stage settings to and from a binary archive and an XML element; below version 40 both
 * forms are skipped and the values stay as they are.
 */
#include "model/StageTextData.h"

#include "base/XmlExchange.h"
#include "platform/Archive.h"

void CStageTextData::Store(CArchive& ar, int version) const
{
    if (version < 40)
        return;
    // StageText goes before HFFontSize, unlike the member order in the struct; Load reads in this
    // same order, so the two have to change together.
    ar << Header << Footer << Body << StageText << HFFontSize;
}

void CStageTextData::Load(CArchive& ar, int version)
{
    if (version < 40)
        return;
    ar >> Header >> Footer >> Body >> StageText >> HFFontSize;
}

void CStageTextData::ExchangeXml(const char* name, bool save, pugi::xml_node parent, int version)
{
    if (version < 40)
        return;
    pugi::xml_node node = ExchangeXmlNode(name, save, parent);
    if (!node)
        return;
    // Every child is optional: records written by other versions may leave any out.
    ExchangeIntProperty(Header, "Header", save, node, true);
    ExchangeIntProperty(Footer, "Footer", save, node, true);
    ExchangeIntProperty(Body, "Body", save, node, true);
    ExchangeXmlString(StageText, "StageText", save, node, true);
    ExchangeIntProperty(HFFontSize, "HFFontSize", save, node, true);
}
