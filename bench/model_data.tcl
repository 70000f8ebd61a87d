# kexMaterials and kexGroups on assimp's spider (6 materials, 20 groups),
# in microseconds per call, beside the accessor commands a script walks
# for the same data without them (the groups through KEXgroup_next_get;
# the materials' colours through float_getitem on each record, which
# reach no maps) in the same run.  Needs no display:
#   TCLLIBPATH=build tclsh bench/model_data.tcl ?model.obj?
package require ruvexutil 0.3.3

set file [expr {$argc > 0 ? [lindex $argv 0] : "/usr/share/assimp/models/OBJ/spider.obj"}]
set m [kexReadOBJ $file]
if {$m eq "NULL"} {
    error "can't read $file"
}

# Best of seven runs of count calls, in microseconds per call.
proc best {script {count 2000}} {
    set best Inf
    for {set run 0} {$run < 7} {incr run} {
        set us [lindex [uplevel 1 [list time $script $count]] 0]
        set best [expr {min($best, $us)}]
    }
    return $best
}

proc groupsByAccessors {m} {
    set out {}
    for {set g [KEXmodel_groups_get $m]} {$g ne "NULL"} {set g [KEXgroup_next_get $g]} {
        lappend out [list name [KEXgroup_name_get $g] material [KEXgroup_material_get $g] \
            triangles [KEXgroup_numtriangles_get $g]]
    }
    return $out
}

proc materialsByAccessors {m} {
    set out {}
    for {set i 0} {$i < [KEXmodel_nummaterials_get $m]} {incr i} {
        set p [kexGetMaterial $m $i]
        set d [list name [KEXmaterial_name_get $p]]
        foreach field {ambient diffuse specular emmissive} {
            set v [KEXmaterial_${field}_get $p]
            lappend d $field [lmap k {0 1 2 3} {float_getitem $v $k}]
        }
        lappend d shininess [KEXmaterial_shininess_get $p]
        lappend out $d
    }
    return $out
}

# Each result read whole, as a script uses it (the string form included).
set rows [list \
    kexMaterials {string length [kexMaterials $m]} \
    {accessor walk, materials} {string length [materialsByAccessors $m]} \
    kexGroups {string length [kexGroups $m]} \
    {accessor walk, groups} {string length [groupsByAccessors $m]}]

puts [format "%s: %d materials, %d groups" [file tail $file] \
    [llength [kexMaterials $m]] [llength [kexGroups $m]]]
puts [format "%-28s %12s" command "us per call"]
foreach {name script} $rows {
    puts [format "%-28s %12.2f" $name [best $script]]
}
kexDeleteModel $m
