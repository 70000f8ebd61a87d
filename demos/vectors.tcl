# Typed vectors at work: a vector of floats filled, scaled and viewed
# through another element type, shown in a small Tk window.
#   tclsh demos/vectors.tcl        (closes itself without a display's user)
lappend auto_path [file join [file dirname [info script]] .. build]
package require Tk
package require ruvexutil 0.3.3

set n 8
set v [ruvexVectorFromList float {0 0.5 1 1.5 2 2.5 3 3.5}]
float_mulvector $v 2.0 0 $n         ;# one native pass over the block
float_addvector $v 0.25 0 $n

set values [lmap x [ruvexVectorToList float $v $n] {format %.2f $x}]

# The same bytes seen as unsigned bytes: the first float's IEEE encoding.
set bytes [GLubyte_convert $v]
set raw {}
for {set i 0} {$i < 4} {incr i} {
    lappend raw [format %02x [GLubyte_getitem $bytes $i]]
}

wm title . "ruvexutil typed vectors"
label .l -justify left -font TkFixedFont -text [join [list \
    "vector  $v" \
    "values  $values" \
    "bytes of element 0 (native order)  $raw" \
    "M_PI as the library sees it  $M_PI"] \n]
pack .l -padx 12 -pady 12
puts [.l cget -text]

delete_float $v
after 1500 exit
