// The text of a cue as the text control benchmarks set it: the output's page with its
// margins, Liberation Sans in the cue's default size, centred.
#pragma once

#include "editor/TextControl.h"

inline void PrepareCueText(CTextControl& tc, const wxString& text)
{
    CHARFORMAT2W cf;
    InitDefaultCharFormat(cf);
    SetFaceName(cf, wxS("Liberation Sans"));
    ParaFormatRecord pf;
    InitParaFormat(pf);
    pf.wAlignment = PFA_CENTER;
    tc.SetPageToScreenAspect(PageMargins{600, 375, 600, 375});
    tc.SetFormattedText(text, cf, pf);
}
