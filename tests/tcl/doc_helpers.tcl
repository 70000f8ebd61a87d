# Reading the manual's doctools sources (doc/*.man) for the tests that
# keep it true: which commands a page documents, its examples and the
# pelm options it lists.
#
# Conventions the pages follow, and these procedures rely on:
#  - A command's entry is a "[call [cmd name] ...]" line.  A name may hold
#    placeholders, "[cmd new_[var type]]"; the values of a placeholder are
#    given by the nearest "[comment {@expand type v1 v2 ...}]" line above
#    it, so a family is written once and every name of it is still checked.
#  - A C function's entry is a "[call ... [fun name](...)]" line.
#  - A widget subcommand's entry is a "[call [arg pathName] [method name] ...]"
#    line.
#  - Every "[example_begin] ... [example_end]" block is an example that runs:
#    a complete script, unless the line before it is
#    "[comment {@continues}]", in which case it runs after the blocks before
#    it on the page.  Its lines "# => text" are what it prints, line by line.
#  - A widget option is a "[tkoption_def -name dbName DbClass]" line followed
#    by a description holding "Default: [const value]." or "Default: empty.".

proc docDir {} {
    return [file join $::env(RUVEX_SOURCE_DIR) doc]
}

proc docPages {} {
    return [lsort [glob -directory [docDir] *.man]]
}

proc docRead {page} {
    set f [open $page r]
    fconfigure $f -encoding utf-8
    set text [read $f]
    close $f
    return $text
}

# The packages a page documents: its "[require name" lines, Tcl and Tk aside.
proc docPackages {page} {
    set packages {}
    foreach {- name} [regexp -all -inline -line {^\[require (\S+)} [docRead $page]] {
        if {$name ni {Tcl Tk}} {
            lappend packages $name
        }
    }
    return $packages
}

# Every name a list of words with "@name@" placeholders expands to.
proc docExpand {pattern bindings} {
    if {![regexp {@([A-Za-z]+)@} $pattern -> var]} {
        return [list $pattern]
    }
    if {![dict exists $bindings $var]} {
        return -code error "placeholder \"$var\" of \"$pattern\" has no @expand line"
    }
    set names {}
    foreach value [dict get $bindings $var] {
        lappend names {*}[docExpand [string map [list @$var@ $value] $pattern] $bindings]
    }
    return $names
}

# The entries of one kind on a page, patterns expanded.  kind is cmd (script
# commands), fun (C functions) or method (widget subcommands).
proc docEntries {page kind} {
    set bindings {}
    set names {}
    foreach line [split [docRead $page] \n] {
        if {[regexp {^\[comment \{@expand (\S+) ([^\}]*)\}\]} $line -> var values]} {
            dict set bindings $var $values
            continue
        }
        if {![string match {\[call *} $line]} {
            continue
        }
        set name {}
        switch -- $kind {
            cmd {
                regexp {^\[call \[cmd ((?:[^][]|\[var [^][]+\])+)\]} $line -> name
            }
            fun {
                regexp {\[fun ([A-Za-z0-9_]+)\]} $line -> name
            }
            method {
                regexp {^\[call \[arg [^][]+\] \[method ([a-z]+)\]} $line -> name
            }
        }
        if {$name eq ""} {
            continue
        }
        regsub -all {\[var ([^][]+)\]} $name {@\1@} name
        lappend names {*}[docExpand $name $bindings]
    }
    return $names
}

# The page's examples: a list of {script expectedOutput} pairs.
proc docExamples {page} {
    set examples {}
    set script {}
    set continues 0
    set inExample 0
    set previous {}
    foreach line [split [docRead $page] \n] {
        if {!$inExample} {
            if {$line eq {[example_begin]}} {
                set inExample 1
                set continues [expr {$previous eq {[comment {@continues}]}}]
                set block {}
            }
            set previous $line
            continue
        }
        if {$line eq {[example_end]}} {
            set inExample 0
            set previous $line
            if {$continues && [llength $examples]} {
                lassign [lindex $examples end] before -
                set script $before\n$block
            } else {
                set script $block
            }
            set expected {}
            foreach l [split $block \n] {
                if {[regexp {^\s*# => ?(.*)$} $l -> out]} {
                    lappend expected $out
                }
            }
            if {$continues && [llength $examples]} {
                set expected [concat [lindex $examples end 2] $expected]
            }
            lappend examples [list $script [join $expected \n] $expected]
            continue
        }
        append block [string map {{[lb]} [ {[rb]} ]} $line] \n
    }
    return [lmap e $examples {lrange $e 0 1}]
}

# The options the pelm page lists: {name dbName dbClass default} each.
proc docWidgetOptions {page} {
    set options {}
    set current {}
    foreach line [split [docRead $page] \n] {
        if {[regexp {^\[tkoption_def (\S+) (\S+) (\S+)\]} $line -> name db class]} {
            set current [list $name $db $class]
            continue
        }
        if {$current eq ""} {
            continue
        }
        if {[regexp {Default: empty\.} $line]} {
            lappend options [list {*}$current {}]
            set current {}
        } elseif {[regexp {Default: \[const \{?([^\}\]]*)\}?\]} $line -> value]} {
            lappend options [list {*}$current $value]
            set current {}
        }
    }
    return $options
}

# A script run in a tclsh of its own on the tests' display: its standard
# output, trailing blanks of each line and the last newline removed.  What
# it writes on its standard error goes to the test's log.  A background
# error ends it (Tk's dialog would wait for a click forever).
proc docRunScript {script} {
    set guard {proc bgerror {message} {puts stderr "background error: $message"; exit 3}}
    set file [makeFile $guard\n$script docscript.tcl]
    set out [exec -ignorestderr [info nameofexecutable] $file]
    removeFile docscript.tcl
    set lines [lmap l [split $out \n] {string trimright $l}]
    return [join $lines \n]
}

# The commands "package require name" registers, Tk already loaded, in a
# fresh interpreter.
proc docRegisteredCommands {package} {
    return [docRunScript [string map [list @P@ $package] {
        package require Tk
        wm withdraw .
        set before [info commands]
        package require @P@
        puts [lsort [lmap c [info commands] {if {$c in $before} continue; set c}]]
        exit
    }]]
}
