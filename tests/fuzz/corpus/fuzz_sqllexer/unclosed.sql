select 'it''s :not_a_parameter, "a ""name"" /* not a comment
from dual where x := :y::z /* open