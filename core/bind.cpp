#include "core/editor.h"

#include <cstdlib>

// PLACEHOLDER: routines not built yet.
CommandFn getbind(int) { return nullptr; }
const char* getfname(CommandFn) { return nullptr; }
CommandFn fncmatch(const char*) { return nullptr; }
void cmdstr(int, char*) {}
int stock(char*) { return 0; }
const char* transbind(char*) { return nullptr; }
int getckey(int) { return 0; }
int unbindchar(int) { return 0; }
int buildlist(int, const char*) { return 0; }
int strinc(const char*, const char*) { return 0; }
int startup(const char*) { return 0; }
const char* flook(const char*, int) { return nullptr; }

// PLACEHOLDER: the commands below are not built yet.
int apro(int, int) { return notavail(); }
int bindtokey(int, int) { return notavail(); }
int desbind(int, int) { return notavail(); }
int deskey(int, int) { return notavail(); }
int help(int, int) { return notavail(); }
int unbindkey(int, int) { return notavail(); }

// The command name table, in its fixed order (command-name completion relies
// on it), ended by an entry without a function.
const NameBinding names[] = {
    {"abort-command", ctrlg},
    {"add-mode", setmode},
    {"add-global-mode", setgmode},
    {"apropos", apro},
    {"backward-character", backchar},
    {"begin-macro", ctlxlp},
    {"beginning-of-file", gotobob},
    {"beginning-of-line", gotobol},
    {"bind-to-key", bindtokey},
    {"buffer-position", showcpos},
    {"case-region-lower", lowerregion},
    {"case-region-upper", upperregion},
    {"case-word-capitalize", capword},
    {"case-word-lower", lowerword},
    {"case-word-upper", upperword},
    {"change-file-name", filename},
    {"change-screen-size", newsize},
    {"change-screen-width", newwidth},
    {"clear-and-redraw", refresh},
    {"clear-message-line", clrmes},
    {"copy-region", copyregion},
    {"count-words", wordcount},
    {"ctlx-prefix", cex},
    {"delete-blank-lines", deblank},
    {"delete-buffer", killbuffer},
    {"delete-mode", delmode},
    {"delete-global-mode", delgmode},
    {"delete-next-character", forwdel},
    {"delete-next-word", delfword},
    {"delete-other-windows", onlywind},
    {"delete-previous-character", backdel},
    {"delete-previous-word", delbword},
    {"delete-window", delwind},
    {"describe-bindings", desbind},
    {"describe-key", deskey},
    {"detab-line", detab},
    {"end-macro", ctlxrp},
    {"end-of-file", gotoeob},
    {"end-of-line", gotoeol},
    {"entab-line", entab},
    {"exchange-point-and-mark", swapmark},
    {"execute-buffer", execbuf},
    {"execute-command-line", execcmd},
    {"execute-file", execfile},
    {"execute-macro", ctlxe},
    {"execute-macro-1", cbuf1},
    {"execute-macro-2", cbuf2},
    {"execute-macro-3", cbuf3},
    {"execute-macro-4", cbuf4},
    {"execute-macro-5", cbuf5},
    {"execute-macro-6", cbuf6},
    {"execute-macro-7", cbuf7},
    {"execute-macro-8", cbuf8},
    {"execute-macro-9", cbuf9},
    {"execute-macro-10", cbuf10},
    {"execute-macro-11", cbuf11},
    {"execute-macro-12", cbuf12},
    {"execute-macro-13", cbuf13},
    {"execute-macro-14", cbuf14},
    {"execute-macro-15", cbuf15},
    {"execute-macro-16", cbuf16},
    {"execute-macro-17", cbuf17},
    {"execute-macro-18", cbuf18},
    {"execute-macro-19", cbuf19},
    {"execute-macro-20", cbuf20},
    {"execute-macro-21", cbuf21},
    {"execute-macro-22", cbuf22},
    {"execute-macro-23", cbuf23},
    {"execute-macro-24", cbuf24},
    {"execute-macro-25", cbuf25},
    {"execute-macro-26", cbuf26},
    {"execute-macro-27", cbuf27},
    {"execute-macro-28", cbuf28},
    {"execute-macro-29", cbuf29},
    {"execute-macro-30", cbuf30},
    {"execute-macro-31", cbuf31},
    {"execute-macro-32", cbuf32},
    {"execute-macro-33", cbuf33},
    {"execute-macro-34", cbuf34},
    {"execute-macro-35", cbuf35},
    {"execute-macro-36", cbuf36},
    {"execute-macro-37", cbuf37},
    {"execute-macro-38", cbuf38},
    {"execute-macro-39", cbuf39},
    {"execute-macro-40", cbuf40},
    {"execute-named-command", namedcmd},
    {"execute-procedure", execproc},
    {"execute-program", execprg},
    {"exit-tovik", quit},
    {"fill-paragraph", fillpara},
    {"filter-buffer", filter},
    {"find-file", filefind},
    {"forward-character", forwchar},
    {"goto-line", gotoline},
    {"goto-matching-fence", getfence},
    {"grow-window", enlargewind},
    {"handle-tab", tab},
    {"hunt-forward", forwhunt},
    {"hunt-backward", backhunt},
    {"help", help},
    {"i-shell", spawncli},
    {"incremental-search", fisearch},
    {"insert-file", insfile},
    {"insert-space", insspace},
    {"insert-string", istring},
    {"kill-paragraph", killpara},
    {"kill-region", killregion},
    {"kill-to-end-of-line", killtext},
    {"list-buffers", listbuffers},
    {"meta-prefix", meta},
    {"move-window-down", mvdnwind},
    {"move-window-up", mvupwind},
    {"name-buffer", namebuffer},
    {"newline", newline},
    {"newline-and-indent", indent},
    {"next-buffer", nextbuffer},
    {"next-line", forwline},
    {"next-page", forwpage},
    {"next-paragraph", gotoeop},
    {"next-window", nextwind},
    {"next-word", forwword},
    {"nop", nullproc},
    {"open-line", openline},
    {"overwrite-string", ovstring},
    {"pipe-command", pipecmd},
    {"previous-line", backline},
    {"previous-page", backpage},
    {"previous-paragraph", gotobop},
    {"previous-window", prevwind},
    {"previous-word", backword},
    {"query-replace-string", qreplace},
    {"quick-exit", quickexit},
    {"quote-character", quote},
    {"read-file", fileread},
    {"redraw-display", reposition},
    {"resize-window", resize},
    {"restore-window", restwnd},
    {"replace-string", sreplace},
    {"reverse-incremental-search", risearch},
    {"run", execproc},
    {"save-file", filesave},
    {"save-window", savewnd},
    {"scroll-next-up", scrnextup},
    {"scroll-next-down", scrnextdw},
    {"search-forward", forwsearch},
    {"search-reverse", backsearch},
    {"select-buffer", usebuffer},
    {"set", setvar},
    {"set-encryption-key", setkey},
    {"set-fill-column", setfillcol},
    {"set-mark", setmark},
    {"shell-command", spawn},
    {"shrink-window", shrinkwind},
    {"split-current-window", splitwind},
    {"store-macro", storemac},
    {"store-procedure", storeproc},
    {"suspend-tovik", bktoshell},
    {"transpose-characters", twiddle},
    {"trim-line", trim},
    {"unbind-key", unbindkey},
    {"universal-argument", unarg},
    {"unmark-buffer", unmark},
    {"update-screen", upscreen},
    {"view-file", viewfile},
    {"wrap-word", wrapword},
    {"write-file", filewrite},
    {"write-message", writemsg},
    {"yank", yank},
    {nullptr, nullptr},
};

// The key binding table: the default bindings, then the terminating entry.
KeyBinding keytab[NBINDS] = {
    {0x0141, gotobol},  // beginning-of-line
    {0x0142, backchar},  // backward-character
    {0x0143, insspace},  // insert-space
    {0x0144, forwdel},  // delete-next-character
    {0x0145, gotoeol},  // end-of-line
    {0x0146, forwchar},  // forward-character
    {0x0147, ctrlg},  // abort-command
    {0x0148, backdel},  // delete-previous-character
    {0x0149, tab},  // handle-tab
    {0x014A, indent},  // newline-and-indent
    {0x014B, killtext},  // kill-to-end-of-line
    {0x014C, refresh},  // clear-and-redraw
    {0x014D, newline},  // newline
    {0x014E, forwline},  // next-line
    {0x014F, openline},  // open-line
    {0x0150, backline},  // previous-line
    {0x0151, quote},  // quote-character
    {0x0152, backsearch},  // search-reverse
    {0x0153, forwsearch},  // search-forward
    {0x0154, twiddle},  // transpose-characters
    {0x0155, unarg},  // universal-argument
    {0x0156, forwpage},  // next-page
    {0x0157, killregion},  // kill-region
    {0x0158, cex},  // ctlx-prefix
    {0x0159, yank},  // yank
    {0x015A, backpage},  // previous-page
    {0x015D, meta},  // meta-prefix
    {0x0542, listbuffers},  // list-buffers
    {0x0543, quit},  // exit-tovik
    {0x0544, detab},  // detab-line
    {0x0545, entab},  // entab-line
    {0x0546, filefind},  // find-file
    {0x0549, insfile},  // insert-file
    {0x054C, lowerregion},  // case-region-lower
    {0x054D, delmode},  // delete-mode
    {0x054E, mvdnwind},  // move-window-down
    {0x054F, deblank},  // delete-blank-lines
    {0x0550, mvupwind},  // move-window-up
    {0x0552, fileread},  // read-file
    {0x0553, filesave},  // save-file
    {0x0554, trim},  // trim-line
    {0x0555, upperregion},  // case-region-upper
    {0x0556, viewfile},  // view-file
    {0x0557, filewrite},  // write-file
    {0x0558, swapmark},  // exchange-point-and-mark
    {0x055A, shrinkwind},  // shrink-window
    {0x043F, deskey},  // describe-key
    {0x0421, spawn},  // shell-command
    {0x0440, pipecmd},  // pipe-command
    {0x0423, filter},  // filter-buffer
    {0x0424, execprg},  // execute-program
    {0x043D, showcpos},  // buffer-position
    {0x0428, ctlxlp},  // begin-macro
    {0x0429, ctlxrp},  // end-macro
    {0x045E, enlargewind},  // grow-window
    {0x0430, delwind},  // delete-window
    {0x0431, onlywind},  // delete-other-windows
    {0x0432, splitwind},  // split-current-window
    {0x0441, setvar},  // set
    {0x0442, usebuffer},  // select-buffer
    {0x0443, spawncli},  // i-shell
    {0x0444, bktoshell},  // suspend-tovik
    {0x0445, ctlxe},  // execute-macro
    {0x0446, setfillcol},  // set-fill-column
    {0x044B, killbuffer},  // delete-buffer
    {0x044D, setmode},  // add-mode
    {0x044E, filename},  // change-file-name
    {0x044F, nextwind},  // next-window
    {0x0450, prevwind},  // previous-window
    {0x0452, risearch},  // reverse-incremental-search
    {0x0453, fisearch},  // incremental-search
    {0x0457, resize},  // resize-window
    {0x0458, nextbuffer},  // next-buffer
    {0x045A, enlargewind},  // grow-window
    {0x0343, wordcount},  // count-words
    {0x0345, execproc},  // execute-procedure
    {0x0346, getfence},  // goto-matching-fence
    {0x0348, delbword},  // delete-previous-word
    {0x034B, unbindkey},  // unbind-key
    {0x034C, reposition},  // redraw-display
    {0x034D, delgmode},  // delete-global-mode
    {0x034E, namebuffer},  // name-buffer
    {0x0352, qreplace},  // query-replace-string
    {0x0353, newsize},  // change-screen-size
    {0x0354, newwidth},  // change-screen-width
    {0x0356, scrnextdw},  // scroll-next-down
    {0x0357, killpara},  // kill-paragraph
    {0x035A, scrnextup},  // scroll-next-up
    {0x0220, setmark},  // set-mark
    {0x023F, help},  // help
    {0x0221, reposition},  // redraw-display
    {0x022E, setmark},  // set-mark
    {0x023E, gotoeob},  // end-of-file
    {0x023C, gotobob},  // beginning-of-file
    {0x027E, unmark},  // unmark-buffer
    {0x0241, apro},  // apropos
    {0x0242, backword},  // previous-word
    {0x0243, capword},  // case-word-capitalize
    {0x0244, delfword},  // delete-next-word
    {0x0245, setkey},  // set-encryption-key
    {0x0246, forwword},  // next-word
    {0x0247, gotoline},  // goto-line
    {0x024B, bindtokey},  // bind-to-key
    {0x024C, lowerword},  // case-word-lower
    {0x024D, setgmode},  // add-global-mode
    {0x024E, gotoeop},  // next-paragraph
    {0x0250, gotobop},  // previous-paragraph
    {0x0251, fillpara},  // fill-paragraph
    {0x0252, sreplace},  // replace-string
    {0x0253, bktoshell},  // suspend-tovik
    {0x0255, upperword},  // case-word-upper
    {0x0256, backpage},  // previous-page
    {0x0257, copyregion},  // copy-region
    {0x0258, namedcmd},  // execute-named-command
    {0x025A, quickexit},  // quick-exit
    {0x027F, delbword},  // delete-previous-word
    {0x007F, backdel},  // delete-previous-character
    {0x0A57, wrapword},  // wrap-word
    {0x0A43, nullproc},  // nop
    {0x0A52, nullproc},  // nop
    {0, nullptr},
};
