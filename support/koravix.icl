// koravix.icl: the template from which Koravista writes its dialog file
// koravix.dcl. A KORA_STR placeholder with a number takes that text of the
// dialog's own section in DCLTEXT.DAT, a KORA_GBL placeholder that text of
// the section Global; at most five placeholders of a kind fit on one line.
// Every dialog starts on a line of its own with its name, a colon and the
// word dialog, with no blank between them.

kv_logo : image_button { key = "kvlogo"; width = 12; height = 3; color = 255; fixed_width = true; fixed_height = true; }
kv_ok : retirement_button { label = "KORA_GBL2"; key = "accept"; is_default = true; }
kv_cancel : retirement_button { label = "KORA_GBL3"; key = "cancel"; is_cancel = true; }
kv_help : retirement_button { label = "KORA_GBL4"; key = "help"; is_help = true; }
kv_buttons : row { fixed_width = true; alignment = centered; kv_ok; kv_cancel; kv_help; }
kv_footer : row { kv_buttons; : spacer { width = 2; } kv_logo; }
kv_error : text { key = "error"; label = ""; width = 50; }
kv_text : text { label = ""; width = 50; }
kv_swatch : image_button { width = 8; height = 1.5; fixed_width = true; fixed_height = true; color = 0; }
kv_feature : image_button { width = 8; height = 3; fixed_width = true; fixed_height = true; color = 0; }
kv_count : text { label = ""; width = 6; fixed_width = true; }
kv_seconds : text { label = ""; width = 8; fixed_width = true; }

kvtext1:dialog {
    label = "KORA_STR1";
    : row {
        : column {
            : text { key = "kvtextStr"; label = ""; width = 52; }
            : paragraph {
                : text_part { label = "KORA_STR2"; }
                : text_part { label = "KORA_STR3"; }
                : text_part { label = "KORA_STR4"; }
            }
        }
        : image_button { key = "kvg"; width = 24; height = 8; fixed_width = true; fixed_height = true; color = 0; }
    }
    : toggle { key = "kvdisplayHelp"; label = "KORA_GBL5"; }
    : toggle { key = "kvtutor"; label = "KORA_GBL6"; }
    kv_footer;
}

kvtext2:dialog {
    label = "KORA_STR1";
    : row {
        : column {
            : text { key = "kvtextStr"; label = ""; width = 52; }
            : paragraph {
                : text_part { label = "KORA_STR2"; }
                : text_part { label = "KORA_STR3"; }
                : text_part { label = "KORA_STR4"; }
            }
        }
        : image_button { key = "kvg"; width = 24; height = 8; fixed_width = true; fixed_height = true; color = 0; }
    }
    : toggle { key = "kvdisplayHelp"; label = "KORA_GBL5"; }
    : toggle { key = "kvtutor"; label = "KORA_GBL6"; }
    kv_footer;
}

kvtext3:dialog {
    label = "KORA_STR1";
    : row {
        : column {
            : text { key = "kvtextStr"; label = ""; width = 52; }
            : paragraph {
                : text_part { label = "KORA_STR2"; }
                : text_part { label = "KORA_STR3"; }
                : text_part { label = "KORA_STR4"; }
            }
        }
        : image_button { key = "kvg"; width = 24; height = 8; fixed_width = true; fixed_height = true; color = 0; }
    }
    : toggle { key = "kvdisplayHelp"; label = "KORA_GBL5"; }
    : toggle { key = "kvtutor"; label = "KORA_GBL6"; }
    kv_footer;
}

kvtext4:dialog {
    label = "KORA_STR1";
    : row {
        : column {
            : text { key = "kvtextStr"; label = ""; width = 52; }
            : paragraph {
                : text_part { label = "KORA_STR2"; }
                : text_part { label = "KORA_STR3"; }
                : text_part { label = "KORA_STR4"; }
            }
        }
        : image_button { key = "kvg"; width = 24; height = 8; fixed_width = true; fixed_height = true; color = 0; }
    }
    : toggle { key = "kvdisplayHelp"; label = "KORA_GBL5"; }
    : toggle { key = "kvtutor"; label = "KORA_GBL6"; }
    kv_footer;
}

kvtext6:dialog {
    label = "KORA_STR1";
    : row {
        : column {
            : text { key = "kvtextStr"; label = ""; width = 52; }
            : paragraph {
                : text_part { label = "KORA_STR2"; }
                : text_part { label = "KORA_STR3"; }
                : text_part { label = "KORA_STR4"; }
            }
        }
        : image_button { key = "kvg"; width = 24; height = 8; fixed_width = true; fixed_height = true; color = 0; }
    }
    : toggle { key = "kvdisplayHelp"; label = "KORA_GBL5"; }
    : toggle { key = "kvtutor"; label = "KORA_GBL6"; }
    kv_footer;
}

kvtext7:dialog {
    label = "KORA_STR1";
    : row {
        : column {
            : text { key = "kvtextStr"; label = ""; width = 52; }
            : paragraph {
                : text_part { label = "KORA_STR2"; }
                : text_part { label = "KORA_STR3"; }
                : text_part { label = "KORA_STR4"; }
            }
        }
        : image_button { key = "kvg"; width = 24; height = 8; fixed_width = true; fixed_height = true; color = 0; }
    }
    : toggle { key = "kvdisplayHelp"; label = "KORA_GBL5"; }
    : toggle { key = "kvtutor"; label = "KORA_GBL6"; }
    kv_footer;
}

kvtext8:dialog {
    label = "KORA_STR1";
    : row {
        : column {
            : text { key = "kvtextStr"; label = ""; width = 52; }
            : paragraph {
                : text_part { label = "KORA_STR2"; }
                : text_part { label = "KORA_STR3"; }
                : text_part { label = "KORA_STR4"; }
            }
        }
        : image_button { key = "kvg"; width = 24; height = 8; fixed_width = true; fixed_height = true; color = 0; }
    }
    : toggle { key = "kvdisplayHelp"; label = "KORA_GBL5"; }
    : toggle { key = "kvtutor"; label = "KORA_GBL6"; }
    kv_footer;
}

kvtext9:dialog {
    label = "KORA_STR1";
    : row {
        : column {
            : text { key = "kvtextStr"; label = ""; width = 52; }
            : paragraph {
                : text_part { label = "KORA_STR2"; }
                : text_part { label = "KORA_STR3"; }
                : text_part { label = "KORA_STR4"; }
            }
        }
        : image_button { key = "kvg"; width = 24; height = 8; fixed_width = true; fixed_height = true; color = 0; }
    }
    : toggle { key = "kvdisplayHelp"; label = "KORA_GBL5"; }
    : toggle { key = "kvtutor"; label = "KORA_GBL6"; }
    kv_footer;
}

kvtext104:dialog {
    label = "KORA_STR1";
    : row {
        : column {
            : text { key = "kvtextStr"; label = ""; width = 52; }
            : paragraph {
                : text_part { label = "KORA_STR2"; }
                : text_part { label = "KORA_STR3"; }
                : text_part { label = "KORA_STR4"; }
            }
        }
        : image_button { key = "kvg"; width = 24; height = 8; fixed_width = true; fixed_height = true; color = 0; }
    }
    : toggle { key = "kvdisplayHelp"; label = "KORA_GBL5"; }
    : toggle { key = "kvtutor"; label = "KORA_GBL6"; }
    kv_footer;
}

kvtext153:dialog {
    label = "KORA_STR1";
    : row {
        : column {
            : text { key = "kvtextStr"; label = ""; width = 52; }
            : text { key = "str1"; label = ""; width = 52; }
            : paragraph {
                : text_part { label = "KORA_STR2"; }
                : text_part { label = "KORA_STR3"; }
                : text_part { label = "KORA_STR4"; }
            }
        }
        : image_button { key = "kvg"; width = 24; height = 8; fixed_width = true; fixed_height = true; color = 0; }
    }
    : toggle { key = "kvdisplayHelp"; label = "KORA_GBL5"; }
    : toggle { key = "kvtutor"; label = "KORA_GBL6"; }
    kv_footer;
}

kvguide:dialog {
    label = "KORA_STR1";
    : text { label = "KORA_STR2"; }
    : boxed_row {
        label = "KORA_STR3";
        : button { key = "kvDimTour"; label = "KORA_STR4"; }
        : button { key = "kvDimOn"; label = "KORA_STR5"; }
        : button { key = "kvDimOff"; label = "KORA_STR6"; }
    }
    : boxed_row {
        label = "KORA_STR7";
        : button { key = "kvOrigTour"; label = "KORA_STR8"; }
        : button { key = "kvOrigOn"; label = "KORA_STR9"; }
        : button { key = "kvOrigOff"; label = "KORA_STR10"; }
    }
    : boxed_row {
        label = "KORA_STR11";
        : button { key = "kvAllTour"; label = "KORA_STR12"; }
        : button { key = "kvAllOn"; label = "KORA_STR13"; }
        : button { key = "kvAllOff"; label = "KORA_STR14"; }
    }
    kv_footer;
}

kvcolor:dialog {
    label = "KORA_STR1";
    : boxed_column {
        label = "KORA_STR2";
        : row { : text { label = "KORA_STR3"; width = 30; } : kv_swatch { key = "geomcol"; } }
        : row { : text { label = "KORA_STR4"; width = 30; } : kv_swatch { key = "prtOcol"; } }
        : row { : text { label = "KORA_STR5"; width = 30; } : kv_swatch { key = "rbndcol"; } }
        : row { : text { label = "KORA_STR6"; width = 30; } : kv_swatch { key = "ntrlcol"; } }
        : row { : text { label = "KORA_STR7"; width = 30; } : kv_swatch { key = "hilicol"; } }
    }
    : row { fixed_width = true; alignment = centered; : button { key = "kvcolrset"; label = "KORA_STR8"; } }
    kv_error;
    kv_footer;
}

kvabout:dialog {
    label = "KORA_STR1";
    : row {
        : image_button { key = "kvlogo"; width = 20; height = 5; fixed_width = true; fixed_height = true; color = 255; }
        : column {
            : text { key = "version"; label = ""; width = 52; }
            : text { key = "acadver"; label = ""; width = 52; }
            : text { key = "cpright"; label = ""; width = 52; }
            : text { label = "KORA_STR2"; }
        }
    }
    : row { fixed_width = true; alignment = centered; kv_ok; kv_help; }
}

kvundo:dialog {
    label = "KORA_STR1";
    : kv_text { key = "str1"; }
    : image_button { key = "kvpic"; width = 50; height = 14; color = 0; }
    : kv_text { key = "str2"; }
    : text { label = "KORA_GBL7"; }
    : row {
        : button { key = "kvUndo"; label = "KORA_STR2"; }
        : edit_box { key = "kvChange"; label = "KORA_STR3"; edit_width = 5; }
        : button { key = "kvRedo"; label = "KORA_STR4"; }
    }
    : row {
        : toggle { key = "kvMakeSld"; label = "KORA_STR5"; }
        : button { key = "kvCon"; label = "KORA_GBL10"; }
    }
    kv_footer;
}

kvmovieset:dialog {
    label = "KORA_STR1";
    : kv_text { key = "str1"; }
    : image_button { key = "kvpic"; width = 50; height = 14; color = 0; }
    : kv_text { key = "str2"; }
    : row {
        : edit_box { key = "kvNframes"; label = "KORA_STR2"; edit_width = 6; }
        : edit_box { key = "kvTime"; label = "KORA_STR3"; edit_width = 8; }
        : button { key = "kvCon"; label = "KORA_GBL10"; }
    }
    kv_error;
    kv_footer;
}

kvmovie:dialog {
    label = "KORA_STR1";
    : kv_text { key = "str1"; }
    : image_button { key = "kvpic"; width = 50; height = 14; color = 0; }
    : kv_text { key = "str2"; }
    : row {
        : button { key = "kvLeft"; label = "KORA_STR2"; }
        : button { key = "kvRock"; label = "KORA_STR3"; }
        : button { key = "kvRight"; label = "KORA_STR4"; }
        : button { key = "kvCon"; label = "KORA_GBL10"; }
    }
    kv_error;
    kv_footer;
}

kvset:dialog {
    label = "KORA_STR1";
    : row {
        : boxed_column {
            label = "KORA_STR2";
            : toggle { key = "alleqsiz"; label = "KORA_STR3"; }
            : toggle { key = "alleqdim"; label = "KORA_STR4"; }
            : toggle { key = "processblk"; label = "KORA_STR5"; }
            : toggle { key = "processpln"; label = "KORA_STR6"; }
            : toggle { key = "processusr"; label = "KORA_STR7"; }
        }
        : boxed_column {
            label = "KORA_STR8";
            : edit_box { key = "lengthtol"; label = "KORA_STR9"; edit_width = 14; }
            : edit_box { key = "angletol"; label = "KORA_STR10"; edit_width = 14; }
        }
    }
    : row {
        fixed_width = true;
        alignment = centered;
        : button { key = "kvsetrset"; label = "KORA_STR11"; }
        : button { key = "setcenter"; label = "KORA_STR12"; }
        : button { key = "setcolors"; label = "KORA_GBL9"; }
    }
    kv_error;
    kv_footer;
}

kvcon1:dialog {
    label = "KORA_STR1";
    : row { : text { label = "KORA_STR2"; width = 36; } : text { label = "KORA_STR3"; width = 6; } : text { label = "KORA_STR4"; width = 8; } }
    : row {
        : column {
            : row { : toggle { key = "con7"; label = "KORA_STR5"; width = 36; } : kv_count { key = "ncon7"; } : kv_seconds { key = "tcon7"; } }
            : row { : toggle { key = "con8"; label = "KORA_STR6"; width = 36; } : kv_count { key = "ncon8"; } : kv_seconds { key = "tcon8"; } }
            : row { : toggle { key = "con31"; label = "KORA_STR7"; width = 36; } : kv_count { key = "ncon31"; } : kv_seconds { key = "tcon31"; } }
            : row { : toggle { key = "con32"; label = "KORA_STR8"; width = 36; } : kv_count { key = "ncon32"; } : kv_seconds { key = "tcon32"; } }
            : row { : toggle { key = "con33"; label = "KORA_STR9"; width = 36; } : kv_count { key = "ncon33"; } : kv_seconds { key = "tcon33"; } }
            : row { : toggle { key = "con34"; label = "KORA_STR10"; width = 36; } : kv_count { key = "ncon34"; } : kv_seconds { key = "tcon34"; } }
            : row { : toggle { key = "con35"; label = "KORA_STR11"; width = 36; } : kv_count { key = "ncon35"; } : kv_seconds { key = "tcon35"; } }
            : row { : toggle { key = "con36"; label = "KORA_STR12"; width = 36; } : kv_count { key = "ncon36"; } : kv_seconds { key = "tcon36"; } }
            : row { : toggle { key = "con37"; label = "KORA_STR13"; width = 36; } : kv_count { key = "ncon37"; } : kv_seconds { key = "tcon37"; } }
        }
        : column {
            : row { : toggle { key = "con38"; label = "KORA_STR14"; width = 36; } : kv_count { key = "ncon38"; } : kv_seconds { key = "tcon38"; } }
            : row { : toggle { key = "con39"; label = "KORA_STR15"; width = 36; } : kv_count { key = "ncon39"; } : kv_seconds { key = "tcon39"; } }
            : row { : toggle { key = "con40"; label = "KORA_STR16"; width = 36; } : kv_count { key = "ncon40"; } : kv_seconds { key = "tcon40"; } }
            : row { : toggle { key = "con41"; label = "KORA_STR17"; width = 36; } : kv_count { key = "ncon41"; } : kv_seconds { key = "tcon41"; } }
            : row { : toggle { key = "con42"; label = "KORA_STR18"; width = 36; } : kv_count { key = "ncon42"; } : kv_seconds { key = "tcon42"; } }
            : row { : toggle { key = "con43"; label = "KORA_STR19"; width = 36; } : kv_count { key = "ncon43"; } : kv_seconds { key = "tcon43"; } }
            : row { : toggle { key = "con44"; label = "KORA_STR20"; width = 36; } : kv_count { key = "ncon44"; } : kv_seconds { key = "tcon44"; } }
            : row { : toggle { key = "con45"; label = "KORA_STR21"; width = 36; } : kv_count { key = "ncon45"; } : kv_seconds { key = "tcon45"; } }
        }
    }
    : boxed_row {
        label = "KORA_STR22";
        : kv_feature { key = "flange"; }
        : kv_feature { key = "pully"; }
        : kv_feature { key = "drillpt"; }
        : kv_feature { key = "fillet"; }
        : kv_feature { key = "pslot"; }
        : kv_feature { key = "csink"; }
        : kv_feature { key = "sldrcrk"; }
    }
    : boxed_column {
        label = "KORA_STR23";
        : row { : text { label = "KORA_STR24"; width = 36; } : text { key = "MemChck"; label = ""; width = 16; } }
        : row { : text { label = "KORA_STR25"; width = 36; } : text { key = "nCycles"; label = ""; width = 16; } }
        : row { : text { label = "KORA_STR26"; width = 36; } : text { key = "nLevels"; label = ""; width = 16; } }
        : row { : text { label = "KORA_STR27"; width = 36; } : text { key = "tcontot"; label = ""; width = 16; } }
    }
    : row {
        fixed_width = true;
        alignment = centered;
        : button { key = "kvconrset"; label = "KORA_STR28"; }
        : button { key = "kvcondeflt"; label = "KORA_STR29"; }
        : button { key = "kvsetconC"; label = "KORA_STR30"; }
        : button { key = "kvsetconD"; label = "KORA_STR31"; }
        : button { key = "kvconset"; label = "KORA_STR32"; }
    }
    kv_footer;
}

kvconC:dialog {
    label = "KORA_STR1";
    : row { : text { label = "KORA_STR2"; width = 36; } : text { label = "KORA_STR3"; width = 6; } : text { label = "KORA_STR4"; width = 8; } }
    : row {
        : column {
            : row { : toggle { key = "con1"; label = "KORA_STR5"; width = 36; } : kv_count { key = "ncon1"; } : kv_seconds { key = "tcon1"; } }
            : row { : toggle { key = "con2"; label = "KORA_STR6"; width = 36; } : kv_count { key = "ncon2"; } : kv_seconds { key = "tcon2"; } }
            : row { : toggle { key = "con3"; label = "KORA_STR7"; width = 36; } : kv_count { key = "ncon3"; } : kv_seconds { key = "tcon3"; } }
            : row { : toggle { key = "con9"; label = "KORA_STR8"; width = 36; } : kv_count { key = "ncon9"; } : kv_seconds { key = "tcon9"; } }
            : row { : toggle { key = "con10"; label = "KORA_STR9"; width = 36; } : kv_count { key = "ncon10"; } : kv_seconds { key = "tcon10"; } }
            : row { : toggle { key = "con11"; label = "KORA_STR10"; width = 36; } : kv_count { key = "ncon11"; } : kv_seconds { key = "tcon11"; } }
            : row { : toggle { key = "con12"; label = "KORA_STR11"; width = 36; } : kv_count { key = "ncon12"; } : kv_seconds { key = "tcon12"; } }
            : row { : toggle { key = "con19"; label = "KORA_STR12"; width = 36; } : kv_count { key = "ncon19"; } : kv_seconds { key = "tcon19"; } }
            : row { : toggle { key = "con20"; label = "KORA_STR13"; width = 36; } : kv_count { key = "ncon20"; } : kv_seconds { key = "tcon20"; } }
            : row { : toggle { key = "con21"; label = "KORA_STR14"; width = 36; } : kv_count { key = "ncon21"; } : kv_seconds { key = "tcon21"; } }
            : row { : toggle { key = "con22"; label = "KORA_STR15"; width = 36; } : kv_count { key = "ncon22"; } : kv_seconds { key = "tcon22"; } }
            : row { : toggle { key = "con27"; label = "KORA_STR16"; width = 36; } : kv_count { key = "ncon27"; } : kv_seconds { key = "tcon27"; } }
        }
    }
    : boxed_column {
        label = "KORA_STR17";
        : row { : text { label = "KORA_STR18"; width = 36; } : text { key = "MemChck"; label = ""; width = 16; } }
        : row { : text { label = "KORA_STR19"; width = 36; } : text { key = "nCycles"; label = ""; width = 16; } }
        : row { : text { label = "KORA_STR20"; width = 36; } : text { key = "nLevels"; label = ""; width = 16; } }
        : row { : text { label = "KORA_STR21"; width = 36; } : text { key = "tcontot"; label = ""; width = 16; } }
    }
    : row {
        fixed_width = true;
        alignment = centered;
        : button { key = "kvconrset"; label = "KORA_STR22"; }
        : button { key = "kvcondeflt"; label = "KORA_STR23"; }
        : button { key = "kvsetconD"; label = "KORA_STR24"; }
        : button { key = "kvconset"; label = "KORA_STR25"; }
    }
    kv_footer;
}

kvconD:dialog {
    label = "KORA_STR1";
    : row { : text { label = "KORA_STR2"; width = 36; } : text { label = "KORA_STR3"; width = 6; } : text { label = "KORA_STR4"; width = 8; } }
    : row {
        : column {
            : row { : toggle { key = "con4"; label = "KORA_STR5"; width = 36; } : kv_count { key = "ncon4"; } : kv_seconds { key = "tcon4"; } }
            : row { : toggle { key = "con5"; label = "KORA_STR6"; width = 36; } : kv_count { key = "ncon5"; } : kv_seconds { key = "tcon5"; } }
            : row { : toggle { key = "con6"; label = "KORA_STR7"; width = 36; } : kv_count { key = "ncon6"; } : kv_seconds { key = "tcon6"; } }
            : row { : toggle { key = "con13"; label = "KORA_STR8"; width = 36; } : kv_count { key = "ncon13"; } : kv_seconds { key = "tcon13"; } }
            : row { : toggle { key = "con14"; label = "KORA_STR9"; width = 36; } : kv_count { key = "ncon14"; } : kv_seconds { key = "tcon14"; } }
            : row { : toggle { key = "con15"; label = "KORA_STR10"; width = 36; } : kv_count { key = "ncon15"; } : kv_seconds { key = "tcon15"; } }
            : row { : toggle { key = "con16"; label = "KORA_STR11"; width = 36; } : kv_count { key = "ncon16"; } : kv_seconds { key = "tcon16"; } }
            : row { : toggle { key = "con23"; label = "KORA_STR12"; width = 36; } : kv_count { key = "ncon23"; } : kv_seconds { key = "tcon23"; } }
            : row { : toggle { key = "con24"; label = "KORA_STR13"; width = 36; } : kv_count { key = "ncon24"; } : kv_seconds { key = "tcon24"; } }
            : row { : toggle { key = "con25"; label = "KORA_STR14"; width = 36; } : kv_count { key = "ncon25"; } : kv_seconds { key = "tcon25"; } }
            : row { : toggle { key = "con26"; label = "KORA_STR15"; width = 36; } : kv_count { key = "ncon26"; } : kv_seconds { key = "tcon26"; } }
            : row { : toggle { key = "con28"; label = "KORA_STR16"; width = 36; } : kv_count { key = "ncon28"; } : kv_seconds { key = "tcon28"; } }
        }
    }
    : boxed_column {
        label = "KORA_STR17";
        : row { : text { label = "KORA_STR18"; width = 36; } : text { key = "MemChck"; label = ""; width = 16; } }
        : row { : text { label = "KORA_STR19"; width = 36; } : text { key = "nCycles"; label = ""; width = 16; } }
        : row { : text { label = "KORA_STR20"; width = 36; } : text { key = "nLevels"; label = ""; width = 16; } }
        : row { : text { label = "KORA_STR21"; width = 36; } : text { key = "tcontot"; label = ""; width = 16; } }
    }
    : row {
        fixed_width = true;
        alignment = centered;
        : button { key = "kvconrset"; label = "KORA_STR22"; }
        : button { key = "kvcondeflt"; label = "KORA_STR23"; }
        : button { key = "kvsetconC"; label = "KORA_STR24"; }
        : button { key = "kvconset"; label = "KORA_STR25"; }
    }
    kv_footer;
}

kvconF:dialog {
    label = "KORA_STR1";
    : kv_text { key = "str1"; }
    : image_button { key = "kvpic"; width = 40; height = 12; color = 0; }
    : text { label = "KORA_STR2"; }
    kv_footer;
}

kvcon2:dialog {
    label = "KORA_STR1";
    : boxed_row {
        label = "KORA_STR2";
        : kv_feature { key = "flange"; }
        : kv_feature { key = "pully"; }
        : kv_feature { key = "drillpt"; }
        : kv_feature { key = "fillet"; }
        : kv_feature { key = "pslot"; }
        : kv_feature { key = "csink"; }
        : kv_feature { key = "sldrcrk"; }
    }
    : boxed_column {
        label = "KORA_STR3";
        : row { : text { label = "KORA_STR4"; width = 36; } : text { key = "MemChck"; label = ""; width = 16; } }
        : row { : text { label = "KORA_STR5"; width = 36; } : text { key = "nCycles"; label = ""; width = 16; } }
        : row { : text { label = "KORA_STR6"; width = 36; } : text { key = "nLevels"; label = ""; width = 16; } }
        : row { : text { label = "KORA_STR7"; width = 36; } : text { key = "tcontot"; label = ""; width = 16; } }
    }
    : row {
        fixed_width = true;
        alignment = centered;
        : button { key = "kvconrset"; label = "KORA_STR8"; }
        : button { key = "kvcondeflt"; label = "KORA_STR9"; }
    }
    kv_footer;
}

kvdbase:dialog {
    label = "KORA_STR1";
    : text { label = "KORA_STR2"; }
    : boxed_column {
        label = "KORA_STR3";
        : row { : button { key = "Autocad"; label = "KORA_STR4"; width = 18; fixed_width = true; } : text { key = "N_autocad"; label = ""; width = 8; } }
        : row { : button { key = "All"; label = "KORA_STR5"; width = 18; fixed_width = true; } : text { key = "N_enitity"; label = ""; width = 8; } }
        : row { : button { key = "Entity"; label = "KORA_STR6"; width = 18; fixed_width = true; } : text { key = "N_item"; label = ""; width = 8; } }
        : row { : button { key = "Dimension"; label = "KORA_STR7"; width = 18; fixed_width = true; } : text { key = "N_dimension"; label = ""; width = 8; } }
        : row { : button { key = "Point"; label = "KORA_STR8"; width = 18; fixed_width = true; } : text { key = "N_point"; label = ""; width = 8; } }
        : row { : button { key = "Line"; label = "KORA_STR9"; width = 18; fixed_width = true; } : text { key = "N_line"; label = ""; width = 8; } }
        : row { : button { key = "Arc"; label = "KORA_STR10"; width = 18; fixed_width = true; } : text { key = "N_arc"; label = ""; width = 8; } }
        : row { : button { key = "Plane"; label = "KORA_STR11"; width = 18; fixed_width = true; } : text { key = "N_plane"; label = ""; width = 8; } }
        : row { : button { key = "Cylinder"; label = "KORA_STR12"; width = 18; fixed_width = true; } : text { key = "N_cylinder"; label = ""; width = 8; } }
        : row { : button { key = "Spline"; label = "KORA_STR13"; width = 18; fixed_width = true; } : text { key = "N_spline"; label = ""; width = 8; } }
        : row { : button { key = "Curves"; label = "KORA_STR14"; width = 18; fixed_width = true; } : text { key = "N_curves"; label = ""; width = 8; } }
    }
    : row { fixed_width = true; alignment = centered; kv_ok; kv_cancel; }
}

kvcen:dialog {
    label = "KORA_STR1";
    : text { label = "KORA_STR2"; }
    : row {
        : column {
            : row { : toggle { key = "kvcltog1"; width = 3; fixed_width = true; } : image_button { key = "kvclpic1"; width = 16; height = 1; fixed_width = true; fixed_height = true; color = 0; } : text { key = "ltype_1"; label = ""; width = 24; } }
            : row { : toggle { key = "kvcltog2"; width = 3; fixed_width = true; } : image_button { key = "kvclpic2"; width = 16; height = 1; fixed_width = true; fixed_height = true; color = 0; } : text { key = "ltype_2"; label = ""; width = 24; } }
            : row { : toggle { key = "kvcltog3"; width = 3; fixed_width = true; } : image_button { key = "kvclpic3"; width = 16; height = 1; fixed_width = true; fixed_height = true; color = 0; } : text { key = "ltype_3"; label = ""; width = 24; } }
            : row { : toggle { key = "kvcltog4"; width = 3; fixed_width = true; } : image_button { key = "kvclpic4"; width = 16; height = 1; fixed_width = true; fixed_height = true; color = 0; } : text { key = "ltype_4"; label = ""; width = 24; } }
            : row { : toggle { key = "kvcltog5"; width = 3; fixed_width = true; } : image_button { key = "kvclpic5"; width = 16; height = 1; fixed_width = true; fixed_height = true; color = 0; } : text { key = "ltype_5"; label = ""; width = 24; } }
            : row { : toggle { key = "kvcltog6"; width = 3; fixed_width = true; } : image_button { key = "kvclpic6"; width = 16; height = 1; fixed_width = true; fixed_height = true; color = 0; } : text { key = "ltype_6"; label = ""; width = 24; } }
            : row { : toggle { key = "kvcltog7"; width = 3; fixed_width = true; } : image_button { key = "kvclpic7"; width = 16; height = 1; fixed_width = true; fixed_height = true; color = 0; } : text { key = "ltype_7"; label = ""; width = 24; } }
            : row { : toggle { key = "kvcltog8"; width = 3; fixed_width = true; } : image_button { key = "kvclpic8"; width = 16; height = 1; fixed_width = true; fixed_height = true; color = 0; } : text { key = "ltype_8"; label = ""; width = 24; } }
        }
        : slider { key = "Slider"; layout = vertical; min_value = 0; max_value = 100; value = "100"; }
    }
    : row {
        fixed_width = true;
        alignment = centered;
        : button { key = "kvselect"; label = "KORA_STR3"; }
        : button { key = "kvcenreset"; label = "KORA_GBL8"; }
        : button { key = "kvcenclear"; label = "KORA_STR4"; }
        : button { key = "setcolors"; label = "KORA_GBL9"; }
    }
    kv_error;
    kv_footer;
}

kvdemo:dialog {
    label = "KORA_STR1";
    : row {
        : list_box { key = "PartList"; label = "KORA_STR2"; width = 24; height = 12; }
        : column {
            : image_button { key = "kvpreview"; width = 36; height = 10; color = 0; }
            : text { label = "KORA_GBL7"; }
        }
    }
    : toggle { key = "OpenFlag"; label = "KORA_STR3"; }
    : toggle { key = "StartupFlag"; label = "KORA_STR4"; }
    : row { fixed_width = true; alignment = centered; : button { key = "RunDemo"; label = "KORA_STR5"; } }
    kv_error;
    kv_footer;
}

drwmod:dialog {
    label = "KORA_STR1";
    : row {
        kv_logo;
        : text { label = "KORA_STR2"; }
    }
    : row {
        fixed_width = true;
        alignment = centered;
        : button { key = "SaveChanges"; label = "KORA_STR3"; is_default = true; }
        : button { key = "DiscardChanges"; label = "KORA_STR4"; }
        kv_cancel;
    }
}

kvinsert:dialog {
    label = "KORA_STR1";
    : edit_box { key = "kvOldName"; label = "KORA_STR2"; edit_width = 32; }
    : boxed_radio_column {
        label = "KORA_STR3";
        : radio_button { key = "kvAll"; label = "KORA_STR4"; }
        : radio_button { key = "kvOne"; label = "KORA_STR5"; }
    }
    : edit_box { key = "kvName"; label = "KORA_STR6"; edit_width = 32; }
    kv_error;
    kv_footer;
}

kvslide:dialog {
    label = "KORA_STR1";
    : text { key = "kvfile"; label = ""; width = 72; }
    : image_button { key = "kvslide"; width = 72; height = 24; color = 0; }
    kv_buttons;
}
