#include "model/StageTextData.h"

#include "base/XmlExchange.h"
#include "platform/Archive.h"

void CStageTextData::Store(CArchive& ar, int version) const
{
    if (version < 40)
        return;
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
    ExchangeIntProperty(Header, "Header", save, node);
    ExchangeIntProperty(Footer, "Footer", save, node);
    ExchangeIntProperty(Body, "Body", save, node);
    ExchangeXmlString(StageText, "StageText", save, node, true);
    ExchangeIntProperty(HFFontSize, "HFFontSize", save, node);
}
